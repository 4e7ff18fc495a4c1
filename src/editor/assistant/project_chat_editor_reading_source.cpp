#include "editor/assistant/project_chat_editor_reading_source.h"

#include "editor/model/canvas/editor_annotation.h"
#include "editor/editor_commit_port.h"
#include "editor/document/project_document_controller.h"
#include "editor/editing_context/timeline_editing_context.h"

#include <map>
#include <memory>

namespace frambolt {

ProjectChatEditorReading readProjectChatEditor(EditorCommitPort& editor,
                                               const ZelProjectFile& snapshot,
                                               std::vector<MediaGalleryItem> mediaLibrary,
                                               QString codeModeText)
{
    const EditorViewState& state = editor.state();
    TimelineEditingContext& context = editor.timelineContext();
    ProjectChatEditorReading reading;
    reading.projectTitleStem = editor.document().normalizedProjectTitleStem();
    if (const auto& url = editor.document().projectFileURL())
        reading.projectFilePath = url->toLocalFile();
    reading.sourceURL = state.currentProjectSourceURL;
    reading.mediaType = state.currentProjectMediaType;
    reading.playbackTime = state.playbackTime;
    reading.timelineDuration = context.timelineDuration();
    reading.timeline = state.editorTimeline;
    reading.selectedScreenClipID = state.selection.selectedScreenClipID;
    reading.selectedCameraClipID = state.selection.selectedCameraClipID;
    reading.selectedAudioClipID = state.selection.selectedAudioClipID;
    if (const auto& id = state.selection.selectedAnnotationID) {
        const auto it = std::ranges::find(state.annotations, *id, &EditorAnnotation::id);
        if (it != state.annotations.end())
            reading.selectedAnnotation = serializeAnnotation(*it);
    }
    reading.currentEditorState = context.currentEditorState();
    reading.ownerScreenClipID = context.ownerScreenClipID();

    // Every screen clip's look as the editor resolves it, keyed by clip ID.
    auto looks = std::make_shared<std::map<QString, ZelEditorState>>();
    for (const auto& track : reading.timeline.tracks) {
        if (track.kind != TimelineTrackKind::screen)
            continue;
        for (const TimelineClip& clip : track.clips)
            looks->emplace(clip.id.toString(), context.editorState(clip));
    }
    const ZelEditorState fallback = reading.currentEditorState;
    reading.editorStateOf = [looks, fallback](const TimelineClip& clip) {
        const auto it = looks->find(clip.id.toString());
        if (it != looks->end())
            return it->second;
        return clip.editorState ? *clip.editorState : fallback;
    };

    if (snapshot.projectChat) {
        for (const auto& message : snapshot.projectChat->messages)
            reading.transcript.push_back({message.role == ZelProjectChatRole::user, message.text});
    }
    reading.codeModeText = std::move(codeModeText);
    reading.mediaLibrary = std::move(mediaLibrary);
    return reading;
}

} // namespace frambolt
