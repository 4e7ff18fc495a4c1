#pragma once

// The part of the editor's commit core a topic controller works through: the working state to
// read, the open project, the commit commands (each records its undo step and its save),
// selection and seek, the change scope and the few services controllers share. The core
// (FramboltEditorView) implements it and hands it to each controller it owns; a test implements
// it over a plain EditorViewState, so a controller is tested without the whole editor.
//
// State: the editor's state is one EditorViewState, which every controller reads through the
// const state(). A controller's own group (its panel flags, status lines, queues the panes
// show) lives there and is written only through the group's writer (editor_state_writer.h),
// which the builder hands to that controller alone; the core's groups (the timeline, the
// selection, the playhead, the look) change through the commits below and the timeline
// editing context. What no pane reads (workers, hooks, caches of its own) is the controller's
// members.
//
// Change notice: every command ends in one notice, EditorChange, naming the kinds it changed:
// those its commits name (a look, a timeline, a selection, the time), those its writers
// announce (each group's kinds) and those the change observers' rules announce for what they
// write. Nothing is compared to find more.
//
// Thread contract: main thread only.

#include "editor/editor_change.h"
#include "editor/model/editor_look_edit.h"
#include "editor/editor_settings.h"
#include "editor/model/editor_view_state.h"
#include "editor/model/document/project_snapshot.h"
#include "editor/model/timeline/screen_track_commit_options.h"
#include "project/editor_session.h"
#include "project/zel_project_file.h"

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class ProjectDocumentController;
class TimelineEditingContext;
class SegmentEditorState;
struct EditorObserverHooks;

class EditorCommitPort {
public:
    virtual ~EditorCommitPort() = default;

    // --- the state and the open project, read only ---
    virtual const EditorViewState& state() const = 0;
    virtual const EditorSession& session() const = 0;
    virtual EditorSettings& settings() = 0;
    virtual ProjectDocumentController& document() = 0;
    // The document to save now: the timeline with the live look on its segment, the live look
    // and, when asked, the publish section.
    virtual ZelProjectFile currentProjectSnapshot(bool includePublishState) = 0;
    // The publish panel's form, saved with the project's publish section.
    virtual ProjectPublishForm& publishForm() = 0;

    // --- commits: each is one undo step and one save, and names what it changes ---
    // The look.
    virtual void commitLook(const std::function<void(EditorLookEdit&)>& change) = 0;
    // The timeline; an equal timeline changes nothing and sends no notice.
    virtual void commitTimeline(TimelineProject timeline) = 0;
    virtual void commitScreenTrackClips(std::vector<TimelineClip> clips,
                                        const ScreenTrackCommitOptions& options = {}) = 0;
    // The editor's content replaced by a project that did not come from it: identity, look,
    // timeline, playhead, assistant and publish sections taken over as if it had been opened.
    // No undo step; with `save` the new content goes through the save chain. The code-mode
    // text follows it. Every kind changes.
    virtual void replaceProjectContent(const ZelProjectFile& project, bool save) = 0;
    // Saves the current content through the save chain (a version under review is never
    // written over the project file).
    virtual void saveThroughSaveChain() = 0;

    // --- selection and seek ---
    // The selection.
    virtual void selectTimelineClip(const std::optional<EditorTimelineSelectionTarget>& target,
                                    bool seekToClipStart) = 0;
    // The time, clamped to the timeline.
    virtual void setPlaybackTime(double time, bool shouldSeekVideo) = 0;

    // --- what controllers write beyond their own groups ---
    // The status line under the editor (state().exportMessage); unset, none. Announces `other`.
    // The title names what the message is about in the editor's alert ("Editor" without one).
    virtual void showStatusMessage(std::optional<QString> message,
                                   std::optional<QString> title = std::nullopt) = 0;
    // A notice for what the panes show from outside the state (a preference, a worker's
    // result): `kinds` names what changed; `other` (the default) what no kind covers. A
    // controller's own groups announce themselves through their writers. Inside a change scope
    // the notice goes out when the outermost scope ends, outside one at once.
    void announceStateChanged(EditorChange kinds = EditorChange::other) { announceChange(kinds); }
    virtual void announceChange(EditorChange kinds) = 0;
    // The playback clock moved the playhead: where it wrote nothing else the notice carries
    // the time alone. Inside a command the same as announcing the time.
    virtual void announcePlaybackTimeChanged() { announceChange(EditorChange::time); }

    // --- change scope (see EditorChangeScope) ---
    virtual void beginChange() = 0;
    // The outermost end lets the change observers react and sends the one change notice.
    virtual void endChange() = 0;

    // --- services controllers share ---
    // The reactions the change observers run, by step; a controller fills its own.
    virtual EditorObserverHooks& observerHooks() = 0;
    // The timeline editing context over the working state (selection, playhead, the look's
    // owner segment, timeline undo steps) the timeline rules take. An edit made through it
    // ends with timelineEditDidChange.
    virtual TimelineEditingContext& timelineContext() = 0;
    // After a timeline edit made through the context: media prefetched, change announced.
    virtual void timelineEditDidChange() = 0;
    // The editor's toast (unset by the window: none shown).
    virtual void showToast(const QString& message, double seconds) = 0;
};

// Commands run inside a scope; nested scopes count, the outermost end flushes the changes.
class EditorChangeScope {
public:
    explicit EditorChangeScope(EditorCommitPort& port) : m_port(port) { m_port.beginChange(); }
    ~EditorChangeScope() { m_port.endChange(); }
    EditorChangeScope(const EditorChangeScope&) = delete;
    EditorChangeScope& operator=(const EditorChangeScope&) = delete;

private:
    EditorCommitPort& m_port;
};

} // namespace frambolt
