#pragma once

// The editor's reactive rules: what follows, inside the editor, from a value of its state
// changing, and the kinds of state a command changed beyond those it named.
//
// Every command of FramboltEditorView runs inside a change scope; when the outermost scope
// ends, each rule compares the value it follows with the one it last saw and reacts when they
// differ: a value set twice in one command reacts once, to its last value; one set and set
// back does not react. A rule may change a value another rule follows (opening a panel closes
// the others, whose closing rules then run); the rules run again until none reacts, a bounded
// number of passes. Then the kinds that changed go into the editor's change notice, which tells
// the panes what to repaint.
//
// The look of the segment being edited is no value a rule follows: the commands that change it
// name it (commitLook, the applies of a stored look) and the state tracker, which sees every
// look the editor takes, reports the ones it did not see before (EditorStateTracker's state
// change hook), so the look is never built to be compared.
//
// The rules are part of the core: what they derive (the other side panels closed, the inspector
// tabs fixed, the caption messages cleared, the line width given to the selected annotation)
// they write on the core's state directly, where a controller writes only its own groups,
// through their writers (editor_state_writer.h), whose kinds the notice carries.
//
// Reactions whose work belongs to components outside the editor's core (players, caption and
// clean-up queues, version history, the media gallery, the publish panel, the window) are the
// hooks below, which those components set; an unset hook does nothing.
//
// Thread contract: main thread only.

#include "editor/editor_change.h"
#include "editor/model/canvas/editor_annotation.h"
#include "editor/model/editor_view_state.h"
#include "editor/model/workspace/editor_workspace_state.h"
#include "project/zel_editor_state.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

class EditorSettings;
class ProjectDocumentController;

// The capture preferences of the application model that quick recordings follow.
struct EditorCaptureSourceChoice {
    bool includeMicrophone = false;
    std::optional<QString> selectedMicrophoneDeviceID;
    bool includeCamera = false;
    std::optional<QString> selectedCameraDeviceID;

    friend bool operator==(const EditorCaptureSourceChoice&,
                           const EditorCaptureSourceChoice&) = default;
};

// Reactions owned by other components, each called by the rule of the value it follows.
struct EditorObserverHooks {
    // The preview's quality, blur, motion, transition or waveform preference changed.
    std::function<void()> handleEditorPerformanceSettingsChange;
    // A capture source of the application model changed.
    std::function<void()> handleTimelineQuickRecordingSourceStateChanged;
    // The playhead moved while paused or scrubbing, playing started or ended, scrubbing
    // started or ended.
    std::function<void()> synchronizeSceneTransitionVideoPlayer;
    // A caption generation or an audio clean-up finished: the next queued one may start.
    std::function<void()> runNextQueuedCaptionGenerationRequestIfNeeded;
    std::function<void()> runNextQueuedAudioCleanupRequestIfNeeded;
    // Another annotation is selected.
    std::function<void()> syncSelectedTextColorPickerState;
    // The project file moved.
    std::function<void()> syncEditableProjectTitleWithFileURL;
    // The project file or the editor window's number changed.
    std::function<void(std::optional<int>, std::optional<QUrl>)> updateEditorWindowProjectFileURL;
    // The Code Mode window opened.
    std::function<void()> refreshCodeModeDraftFromProject;
    // The media gallery drawer opened.
    std::function<void()> reloadMediaGallery;
    // The publish panel opened; it closed (the form is saved with the project).
    std::function<void()> ensureProjectPublishDefaultsIfNeeded;
    std::function<void()> persistProjectPublishState;
    // The versions panel opened; it closed.
    std::function<void()> refreshProjectVersionEntries;
    std::function<void()> discardProjectVersionPreviewIfNeeded;
    // The title field lost the focus while the title was being edited.
    std::function<void()> finishProjectTitleEditing;
    // The chat field takes focus one event-loop turn after the chat opens.
    std::function<void(std::function<void()>)> postToNextTurn;
    // Called with the name of each rule whose reaction ran, in order (diagnostics and tests).
    std::function<void(const char* rule)> reactionRan;
    // Called after a change with the kinds the observers found changed that no write of the
    // change announced (a write that forgot its kinds; diagnostics and tests).
    std::function<void(EditorChange unannounced)> kindsNotAnnounced;
};

// What the rules read and write.
struct EditorObserverContext {
    EditorViewState& state;
    EditorWorkspaceState& workspace;
    EditorSettings& settings;
    ProjectDocumentController& document;
    std::function<EditorCaptureSourceChoice()> captureSources; // unset: nothing included
    std::function<std::optional<TimelineClip>()> selectedScreenClip;
    std::function<std::optional<TimelineClip>()> selectedCameraClip;
    std::function<bool(const QUrl&)> mediaHasAudio;
    // Replaces the live annotation with the same ID.
    std::function<void(const EditorAnnotation&)> assignAnnotation;
    // Names in the change notice what a rule wrote.
    std::function<void(EditorChange kinds)> announce;
};

// The names of the rules, as reactionRan reports them.
namespace editor_rule {
inline constexpr const char* annotationLineWidth = "annotation line width";
} // namespace editor_rule

class EditorChangeObservers {
public:
    EditorChangeObservers(EditorObserverContext context, EditorObserverHooks& hooks);
    ~EditorChangeObservers();

    // Takes the present values as the ones the next flush compares with (start-up, after
    // which the observers are attached).
    void attach();
    bool isAttached() const { return m_attached; }
    // Runs the reactions of what changed since the last flush and reports the kinds that
    // changed (the time and the playhead apart: the playhead when more than the time moved),
    // the look apart: the commands and the state tracker name it. Nothing runs before
    // attach().
    EditorChange flush();

private:
    struct Rule;
    struct Groups;
    template <typename T>
    void follow(const char* name, std::function<T()> read, std::function<void(const T&)> react);
    void addRules();
    void addPanelRules();
    void addSelectionRules();
    Groups groupValues() const;
    void closePanel(bool& flag) { flag = false; }
    void fixScreenInspectorTab();
    void fixCameraInspectorTab();
    void applyLineWidth(double width);
    void resetGradientHandles();
    void clearCaptionMessages();
    void call(const std::function<void()>& hook) const
    {
        if (hook)
            hook();
    }

    EditorObserverContext m_context;
    EditorObserverHooks& m_hooks;
    bool m_attached = false;
    std::vector<Rule> m_rules;
    std::unique_ptr<Groups> m_lastGroups;
};

// The font size a sizeless text annotation gets with a line width.
double textFontSizeForLineWidth(double lineWidth);
// The line width of the inspector given to an annotation: its width, and a text annotation
// without a font size the size that goes with it.
void applyLineWidthToAnnotation(EditorAnnotation& annotation, double lineWidth);

} // namespace frambolt
