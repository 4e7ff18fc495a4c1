#pragma once

// The assistant's edit operations: an envelope of operations on the open project, each
// replacing the project's look, one clip's look, or the captions one screen segment shows for
// one source clip. Strict decoding of the format as the model is asked to write it; the
// lenient reading of other shapes lives in operation_repair.h.
//
// Thread contract: value types and pure functions, callable from any thread.

#include "editor/model/assistant/assistant_json.h"
#include "project/zel_editor_state.h"
#include "project/zel_records.h"

#include <QString>
#include <QUuid>

#include <expected>
#include <optional>
#include <vector>

namespace frambolt {

// One caption block in timeline seconds; `id` names an existing caption to keep.
struct ProjectChatCaptionSegment {
    std::optional<QUuid> id;
    QString text; // trimmed, never empty once decoded
    double startTime = 0;
    double duration = 0;
    std::optional<std::vector<CaptionWordTiming>> wordAnimationTimings;

    bool operator==(const ProjectChatCaptionSegment&) const = default;
};

struct ProjectChatOperation {
    enum class Kind {
        replaceProjectEditorState,
        replaceClipEditorState,
        replaceSourceCaptionSegments
    };

    Kind kind = Kind::replaceProjectEditorState;
    QUuid clipID;               // replaceClipEditorState
    QUuid ownerClipID;          // replaceSourceCaptionSegments
    QUuid sourceClipID;         // replaceSourceCaptionSegments
    ZelEditorState editorState; // both editor-state kinds
    std::vector<ProjectChatCaptionSegment> segments;

    static ProjectChatOperation replaceProjectEditorState(ZelEditorState state);
    static ProjectChatOperation replaceClipEditorState(QUuid clipID, ZelEditorState state);
    static ProjectChatOperation
    replaceSourceCaptionSegments(QUuid ownerClipID, QUuid sourceClipID,
                                 std::vector<ProjectChatCaptionSegment> segments);

    bool operator==(const ProjectChatOperation&) const = default;
};

struct ProjectChatOperationEnvelope {
    std::optional<QString> mode;
    std::vector<ProjectChatOperation> operations;

    bool operator==(const ProjectChatOperationEnvelope&) const = default;
};

// Strict decoders; the error is the decoding failure's description. Keys are exact and
// case-sensitive, unknown keys are ignored, null counts as absent.
std::expected<ProjectChatCaptionSegment, QString>
decodeProjectChatCaptionSegment(const AssistantJson& value);
std::expected<ProjectChatOperation, QString> decodeProjectChatOperation(const AssistantJson& value);
std::expected<ProjectChatOperationEnvelope, QString>
decodeProjectChatOperationEnvelope(const AssistantJson& value);

// The operations of a reply text: each payload candidate in turn is decoded as an envelope;
// the first with at least one operation wins. Otherwise the last failure: code 1 for no
// candidate, code 2 for an empty list, code 0 with the decoder's text for the rest.
std::expected<ProjectChatOperationEnvelope, ProjectChatOperationError>
decodeProjectChatOperations(const QString& replyText);

// Readers shared with the repair and the layout adjustments: a JSON string trimmed and read
// as a hyphenated UUID (either case); a JSON number, or a string that is a whole decimal
// number. Non-finite numbers are never read.
std::optional<QUuid> assistantUuidValue(const AssistantJson* value);
std::optional<double> assistantDoubleValue(const AssistantJson* value);
// The member of an object, or null when the value is no object or lacks the key.
const AssistantJson* assistantMember(const AssistantJson& object, const char* key);

} // namespace frambolt
