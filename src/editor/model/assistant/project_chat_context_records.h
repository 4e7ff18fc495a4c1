#pragma once

// The JSON context record sent with an assistant request beside the plain-text summary: the
// conversation context (a light description for questions), the caption context (the caption
// blocks of the selected clip) and the surgical context (the fewest clips an edit should
// touch, with their full looks, an inventory of their visible texts and rules for the model).
// The notes and reasons are read by the model.
//
// Encoding: an object per record keyed by its field names, keys sorted, pretty-printed;
// optional fields left out when absent (never null); UUIDs in upper-case text.
//
// Thread contract: value types and pure functions of a reading, callable from any thread.

#include "editor/model/assistant/project_chat_editor_reading.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

inline constexpr const char* kProjectChatConversationSchema = "frambolt_chat_context_v1";
inline constexpr const char* kProjectChatCaptionSchema = "frambolt_caption_context_v1";
inline constexpr const char* kProjectChatSurgicalSchema = "frambolt_surgical_context_v1";
inline constexpr int kProjectChatMaxTextTargets = 80;
inline constexpr int kProjectChatMaxVisibleTextClips = 16;

struct ProjectChatConversationContext {
    QString projectTitle;
    QString projectFilePath;
    QString sourceMediaFilename;
    QString sourceMediaType;
    double playheadSeconds = 0;
    double timelineDurationSeconds = 0;
    QString selectionSummary;
    QString editorStateSummary;
    QString timelineSummary;
    int annotationCount = 0;
    int storedChatMessageCount = 0;
};

// The project-wide look, copied from the base project's editor state.
struct ProjectChatProjectBaselineContext {
    ZelEditorState look;
};

struct ProjectChatFocusedClipContext {
    QUuid clipID;
    QString kindRawValue;
    QString name;
    QString sourceURL; // the file name only
    double startTime = 0;
    double duration = 0;
    double sourceStartOffset = 0;
    std::optional<QUuid> linkedClipID;
    std::optional<ZelEditorState> editorState;
};

struct ProjectChatTextTargetContext {
    QUuid clipID;
    QString clipName;
    QString clipKindRawValue;
    QString targetKind; // captionAnnotationGeometry, textAnnotationGeometry, htmlAnnotationContent
    QString updateField;
    std::optional<QUuid> annotationID;
    std::optional<QString> roleRawValue;
    std::optional<QUuid> sourceClipID;
    QString text; // trimmed
    std::optional<double> startTime;
    std::optional<double> duration;
};

struct ProjectChatCaptionSegmentContext {
    QUuid id;
    QString text; // as stored
    double startTime = 0;
    double duration = 0;
};

struct ProjectChatCaptionTargetContext {
    QUuid ownerClipID;
    QString ownerClipName;
    QUuid sourceClipID;
    QString sourceClipName;
    QString sourceKindRawValue;
    double sourceClipStartTime = 0;
    double sourceClipDuration = 0;
    std::vector<ProjectChatCaptionSegmentContext> currentCaptions;
};

// The caption context and the surgical context.
struct ProjectChatFocusedEditContext {
    QString schema;
    QString requestMode; // caption_segments or focused_operations
    QUuid projectID;
    QString projectTitle;
    double playheadSeconds = 0;
    double timelineDurationSeconds = 0;
    QString selectionSummary;
    QString timelineSummary;
    std::optional<QUuid> primaryTargetClipID;
    std::optional<QString> primaryTargetKindRawValue;
    QString primaryTargetReason;
    std::optional<ProjectChatProjectBaselineContext> projectBaseline;
    std::vector<ProjectChatFocusedClipContext> focusClips;
    std::vector<ProjectChatTextTargetContext> textTargets;
    std::vector<ProjectChatCaptionTargetContext> captionTargets;
    QStringList notes;
    QStringList supportedOperations;
};

nlohmann::json toJson(const ProjectChatConversationContext& record);
nlohmann::json toJson(const ProjectChatFocusedEditContext& record);
// Pretty-printed with sorted keys; none when the record cannot be encoded.
std::optional<QString> projectChatEncodedJSON(const nlohmann::json& record);

ProjectChatConversationContext
projectChatConversationContext(const ProjectChatEditorReading& reading);
// None when no clip is selected that captions can be read from (an audio clip shown by three
// or more segments included).
std::optional<ProjectChatFocusedEditContext>
projectChatCaptionEditContext(const ProjectChatEditorReading& reading,
                              const ZelProjectFile& baseProject);
// None without a focus clip (no screen clip) or for an audio clip shown by three or more
// segments. `routingText` decides whether captions and visible texts are in view.
std::optional<ProjectChatFocusedEditContext>
projectChatFocusedEditContext(const ProjectChatEditorReading& reading, const QString& routingText,
                              const ZelProjectFile& baseProject);

ProjectChatCaptionTargetContext
projectChatCaptionTargetContext(const ProjectChatEditorReading& reading,
                                const TimelineClip& sourceClip, TimelineTrackKind sourceKind,
                                const TimelineClip& ownerScreenClip);
// At most kProjectChatMaxTextTargets, in clip and annotation order; hidden annotations and
// blank texts give none.
std::vector<ProjectChatTextTargetContext>
projectChatTextTargetContexts(const std::vector<ProjectChatFocusedClipContext>& focusClips);

// The segments whose looks hold a caption of the source, in track order.
std::vector<TimelineClip>
projectChatCaptionOwnerScreenClips(const ProjectChatEditorReading& reading,
                                   const QUuid& sourceClipID);

} // namespace frambolt
