#pragma once

// The value an editor window is opened with: the project's identity and main media, the
// timeline, the saved document (if any), the states to restore and the one-shot requests
// acted on when the editor is first shown. A plain value: copied, never shared, and not
// written back by the editor. It has no stored form and no equality; `id` identifies it.

#include "core/aspect_ratio_preset.h"
#include "project/project_publish_state.h"
#include "project/timeline_model.h"
#include "project/zel_chat_transcript.h"
#include "project/zel_editor_state.h"
#include "project/zel_project_file.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// Builders never give a project shorter than this, in seconds.
inline constexpr double kMinEditorSessionDuration = 0.1;

struct EditorSession {
    QUuid id;        // new for every session value, even of the same project
    QUuid projectID; // the document's projectID, or new for a new project
    QUrl sourceURL;  // the project's main media file
    QString title;
    EditorMediaType mediaType = EditorMediaType::video;
    double timelineDuration = kMinEditorSessionDuration; // seconds
    TimelineProject timeline;           // the five tracks; one screen clip for a single media file
    std::optional<QUrl> projectFileURL; // identifies the project's editor window when set
    std::optional<ZelEditorState> restoredState;
    std::optional<ZelProjectChatTranscript> restoredProjectChat;
    std::optional<ZelProjectPublishState> restoredProjectPublish;
    // One-shot requests, acted on once when the editor is first shown. The clip IDs refer to
    // clips of `timeline`.
    std::optional<QUrl> mouseTraceSidecarURL;
    std::vector<QUuid> autoCaptionSourceClipIDs;
    std::vector<QUuid> autoCleanAudioSourceClipIDs;
    std::optional<AspectRatioPreset> preferredCanvasAspectRatioPreset;
    bool beginTitleEditingOnAppear = false;
    // The clip files of an opened project that were not found (standardized paths): named
    // once, in the editor's alert.
    QStringList missingMediaPaths;
};

} // namespace frambolt

Q_DECLARE_METATYPE(frambolt::EditorSession)
