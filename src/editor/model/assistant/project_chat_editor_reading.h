#pragma once

// What the assistant is told about the open editor, read once when a request is prepared: the
// project's identity and file, the playhead, the timeline and the selection, the look on show,
// the conversation, the code-mode text and the shared media library. The context summaries and
// records are pure functions of this reading, so they are tested without an editor window.
//
// Thread contract: a value type; read on the main thread, then usable from any thread.

#include "editor/model/assistant/request_routing.h"
#include "project/media_gallery_rules.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"
#include "project/zel_project_file.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

struct ProjectChatEditorReading {
    QString projectTitleStem;               // without ".zel"
    std::optional<QString> projectFilePath; // none while the project has never been saved
    QUrl sourceURL;
    EditorMediaType mediaType = EditorMediaType::video;
    double playbackTime = 0;     // seconds
    double timelineDuration = 0; // seconds
    TimelineProject timeline;

    std::optional<QUuid> selectedScreenClipID;
    std::optional<QUuid> selectedCameraClipID;
    std::optional<QUuid> selectedAudioClipID;
    std::optional<ZelAnnotation> selectedAnnotation;

    // The look of the segment on show, its live annotations included, and that segment.
    ZelEditorState currentEditorState;
    std::optional<QUuid> ownerScreenClipID;
    // The editor's rule for a segment's look; unset: the look on show for the owner, else the
    // clip's stored look, else the look on show.
    std::function<ZelEditorState(const TimelineClip&)> editorStateOf;

    std::vector<ProjectChatRoutingTurn> transcript; // oldest first
    QString codeModeText;
    std::vector<MediaGalleryItem> mediaLibrary; // in library order

    ZelEditorState editorState(const TimelineClip& clip) const
    {
        if (editorStateOf)
            return editorStateOf(clip);
        if (clip.id == ownerScreenClipID)
            return currentEditorState;
        return clip.editorState ? *clip.editorState : currentEditorState;
    }
};

} // namespace frambolt
