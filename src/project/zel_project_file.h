#pragma once

// The root record of a project document (".zel"). Every project read or write goes through
// ZelProjectService; this header holds only the record and its JSON form.

#include "core/json.h"
#include "project/project_publish_state.h"
#include "project/timeline_model.h"
#include "project/zel_chat_transcript.h"
#include "project/zel_editor_state.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace frambolt {

// The kind of a project's main media.
enum class EditorMediaType { image, video };

QString rawValue(EditorMediaType type); // "image", "video"
std::optional<EditorMediaType> editorMediaTypeFromRawValue(const QString& raw);

// The document format version this system writes. Readers accept any version by the same
// rules; only the validator rejects versions below 1.
inline constexpr std::int64_t kCurrentZelProjectVersion = 3;

struct ZelProjectFile {
    std::int64_t version = kCurrentZelProjectVersion;
    QUuid projectID; // a missing ID reads as a fresh random one
    QUrl sourceURL;
    QString title; // the title stem followed by ".zel"
    EditorMediaType mediaType = EditorMediaType::video;
    double timelineDuration = 0; // seconds
    QDateTime savedAt;
    std::optional<TimelineProject> timeline;
    ZelEditorState editorState;
    std::optional<ZelProjectChatTranscript> projectChat;
    std::optional<ZelProjectPublishState> projectPublish;

    bool operator==(const ZelProjectFile&) const = default;
};

void readJson(const JsonObjectReader& in, ZelProjectFile& out);
void writeJson(JsonObjectWriter& out, const ZelProjectFile& in);

} // namespace frambolt
