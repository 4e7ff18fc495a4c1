#pragma once

// The editor's reactive rules: what follows, inside the editor, from a kind of its state being
// announced.
//
// Nothing is compared to find what changed: every write names its kinds where it writes (the
// commit port's commits, a group's writer, the timeline editing context, announceStateChanged)
// and, when the outermost change scope of a command ends, the rules of the kinds it announced
// run. A rule that reacts to a value moving, not to every write of its kind, keeps the one value
// it derives and reacts when that differs from the last it saw: a value set twice in one
// command reacts once, to its last value; one set and set back does not react. What a rule
// writes it announces too (opening a panel closes the others, whose closing rules then run), and
// the rules of the kinds announced while the rules ran run in the next pass, until none is, a
// bounded number of passes; a cycle of rules that is still changing when the bound ends the
// passes is logged, once for each set of rules that were still reacting. The kinds announced, the
// rules' own among them, are the change notice that tells the panes what to repaint.
//
// The look of the segment being edited is no value any rule compares as a whole: the commands
// that change it name it (commitLook, the applies of a stored look) and the state tracker, which
// sees every look the editor takes, names the ones it did not see before (EditorStateTracker's
// state change hook).
//
// The rules are part of the core: what they derive (the other side panels closed, the inspector
// tabs fixed, the caption messages cleared, the line width given to the selected annotation)
// they write on the core's state directly, where a controller writes only its own groups,
// through their writers (editor_state_writer.h).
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

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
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
    // Names in the change notice what a rule wrote; its kinds come back through noteAnnounced.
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

    // Takes the present values of what the rules derive as the ones last seen (start-up, after
    // which the observers are attached).
    void attach();
    bool isAttached() const { return m_attached; }
    // Runs the rules of the kinds `announced`, then those of the kinds announced while they
    // ran (noteAnnounced), pass after pass until none is, a bounded number of passes. Nothing
    // runs before attach().
    void flush(EditorChange announced);
    // A kind announced while the rules run (their own writes and those of the hooks they
    // call): its rules run in the next pass.
    void noteAnnounced(EditorChange kinds);

private:
    struct Rule;
    // A rule of `kinds` that reacts when the one value it reads differs from the one it last
    // saw.
    template <typename T>
    void onChange(const char* name, EditorChange kinds, std::function<T()> read,
                  std::function<void(const T&)> react);
    // A rule of `kinds` that reacts whenever one of them is announced.
    void on(const char* name, EditorChange kinds, std::function<void()> react);
    void addRules();
    void addPlaybackRules();
    void addSelectionRules();
    void addProjectRules();
    void addPanelRules();
    // Names what a rule wrote in the notice (and for the next pass).
    void announce(EditorChange kinds);
    // The passes ended at their bound with `kinds` still announced by the rules that `reacted`
    // in the last pass.
    void reportUnsettledRules(const QStringList& reacted, EditorChange kinds);
    void closePanel(bool& flag) { setWorkspaceFlag(flag, false); }
    // A panel flag or a flag of the workspace; the panels are announced when it changed.
    void setWorkspaceFlag(bool& flag, bool value);
    void setAnnotationInspectorTab(AnnotationInspectorTab tab);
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
    // The kinds announced during the pass that runs.
    EditorChange m_announcedInPass;
    // The unsettled cycles already logged.
    QSet<QString> m_reportedUnsettled;
};

// The font size a sizeless text annotation gets with a line width.
double textFontSizeForLineWidth(double lineWidth);
// The line width of the inspector given to an annotation: its width, and a text annotation
// without a font size the size that goes with it.
void applyLineWidthToAnnotation(EditorAnnotation& annotation, double lineWidth);

} // namespace frambolt
