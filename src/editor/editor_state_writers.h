#pragma once

// Where the writers of the editor's state groups are made, and the one table of which kinds a
// write of each group announces. Only what holds the mutable state makes one: the commit core
// (FramboltEditorView, whose builder hands each writer to the group's owning controller) and a
// test's commit port over a plain state. A controller sees the state const and never this.
//
// The groups of EditorTimelineState (timeline, selection, playhead, live annotations, zoom
// keyframes, pointer, inspector controls), the look and its background groups and the open
// project's identity are the core's own: commands write them through the commit commands and
// the timeline editing context, never through a writer.
//
// Thread contract: main thread only.

#include "editor/editor_state_writer.h"
#include "editor/model/editor_view_state.h"

namespace frambolt {

class EditorStateWriters {
public:
    EditorStateWriters(EditorViewState& state, EditorCommitPort& port)
        : m_state(state), m_port(port)
    {
    }
    EditorStateWriters(const EditorStateWriters&) = delete;
    EditorStateWriters& operator=(const EditorStateWriters&) = delete;

    // The workspace's: the panels, the sidebar's chrome and the window's number.
    EditorStateWriter<PanelState> panels() { return make(m_state.panels, EditorChange::panels); }
    EditorStateWriter<ChromeState> chrome() { return make(m_state.chrome, EditorChange::panels); }
    // The timeline view's.
    EditorStateWriter<TimelineViewportState> timelineViewport()
    {
        return make(m_state.timelineViewport, EditorChange::panels);
    }
    // The canvas's: the active tool and the drawing drafts.
    EditorStateWriter<AnnotationToolState> tools()
    {
        return make(m_state.tools, EditorChange::panels);
    }
    // The inspector bindings': the text colour wells.
    EditorStateWriter<TextColourPickerState> textColourPickers()
    {
        return make(m_state.textColourPickers, EditorChange::other);
    }
    // The imports': the uploaded background and its decoded images, drawn with the look.
    EditorStateWriter<BackgroundMediaState> backgroundMedia()
    {
        return make(m_state.backgroundMedia, EditorChange::look);
    }
    // The screen layer's cursor commands'.
    EditorStateWriter<ScreenCursorPreviewState> cursorPreview()
    {
        return make(m_state.cursorPreview, EditorChange::other);
    }
    // The preview's.
    EditorStateWriter<PlaybackState> playback()
    {
        return make(m_state.playback, EditorChange::playhead);
    }
    // What the players have loaded and sought: no pane shows it, so its writes name no kind.
    EditorStateWriter<LoadedSourceState> loadedSources() { return make(m_state.loadedSources, {}); }
    // The stage's geometry, which the stage writes as it lays itself out and redraws on its
    // own: no kind, no notice.
    EditorStateWriter<LivePreviewGeometryState> livePreview()
    {
        return make(m_state.livePreview, {});
    }
    EditorStateWriter<InspectorTabState> inspectorTabs()
    {
        return make(m_state.inspectorTabs, EditorChange::panels);
    }
    // Caption generation's, audio clean-up's and layer timing's.
    EditorStateWriter<CaptionTaskState> captionTasks()
    {
        return make(m_state.captionTasks, EditorChange::other);
    }
    EditorStateWriter<AudioCleanupTaskState> cleanupTasks()
    {
        return make(m_state.cleanupTasks, EditorChange::other);
    }
    EditorStateWriter<WordTimingDraftState> wordTimingDraft()
    {
        return make(m_state.wordTimingDraft, EditorChange::other);
    }
    // The versions controller's.
    EditorStateWriter<VersionHistoryState> versions()
    {
        return make(m_state.versions, EditorChange::panels | EditorChange::other);
    }
    // Code Mode's.
    EditorStateWriter<CodeModeState> codeMode()
    {
        return make(m_state.codeMode, EditorChange::other);
    }
    // Lane recording's.
    EditorStateWriter<TimelineQuickRecordingState> quickRecording()
    {
        return make(m_state.quickRecording, EditorChange::other);
    }
    // The export controller's.
    EditorStateWriter<ExportProgressState> exportProgress()
    {
        return make(m_state.exportProgress, EditorChange::panels | EditorChange::other);
    }

private:
    template <typename Group>
    EditorStateWriter<Group> make(Group& group, EditorChange kinds)
    {
        return EditorStateWriter<Group>(group, m_port, kinds);
    }

    EditorViewState& m_state;
    EditorCommitPort& m_port;
};

} // namespace frambolt
