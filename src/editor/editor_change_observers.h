#pragma once

// The editor's reactive rules. Every command of FramboltEditorView runs inside a change scope;
// when the outermost scope ends, the observers compare the 35 observed values with what they
// were at the end of the previous scope and run the reaction of each value that differs, in
// the table's order, once per distinct value (a value set twice in one command reacts once,
// to its last value; one set and set back does not react). Reactions may change observed
// values themselves (closing a panel, resetting a tab); those follow-ups run in further
// passes of the same flush. Then the kinds that changed go into the editor's change notice,
// which tells the panes what to repaint.
//
// Reactions whose work belongs to components that are not part of the editor shell (players,
// caption and clean-up queues, version history, the media gallery, the publish panel) are
// hooks at their position in the table; an unset hook does nothing.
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

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class EditorSettings;
class ProjectDocumentController;

// The capture preferences of the application model that quick recordings follow.
struct EditorCaptureSourceChoice {
    bool includeMicrophone = false;
    std::optional<QString> selectedMicrophoneDeviceID;
    bool includeCamera = false;
    std::optional<QString> selectedCameraDeviceID;
};

// The observed values, numbered in table order.
struct EditorObservedValues {
    QString selectedWallpaperPresetID;                 // 1
    std::optional<QUrl> uploadedBackgroundVideoURL;    // 2
    EditorBackgroundMode backgroundMode{};             // 3
    QString editorPreviewQualityRawValue;              // 4
    bool editorPreviewBackgroundBlurEnabled = true;    // 5
    bool editorPreviewMotionEffectsEnabled = true;     // 6
    bool editorPreviewSceneTransitionsEnabled = true;  // 7
    bool editorPreviewTimelineWaveformsEnabled = true; // 8
    EditorGradientStyle selectedGradientStyle{};       // 9
    bool includeMicrophone = false;                    // 10
    std::optional<QString> selectedMicrophoneDeviceID; // 11
    bool includeCamera = false;                        // 12
    std::optional<QString> selectedCameraDeviceID;     // 13
    double annotationLineWidth = 0;                    // 14
    ZelEditorState currentEditorState;                 // 15
    std::optional<QString> editorCameraClipIdentity;   // 16
    std::optional<QString> previewAudioSourceIdentity; // 17
    double playbackTime = 0;                           // 18
    bool isPlaybackActive = false;                     // 19
    bool isScrubbingTimeline = false;                  // 20
    std::optional<QUuid> selectedScreenClipID;         // 21
    std::optional<QUuid> selectedCameraClipID;         // 22
    std::optional<QUuid> selectedAudioClipID;          // 23
    bool isGeneratingCaptions = false;                 // 24
    bool isCleaningAudio = false;                      // 25
    std::optional<QUuid> selectedAnnotationID;         // 26
    std::optional<QUrl> projectFileURL;                // 27
    std::optional<int> editorWindowNumber;             // 28
    bool isCodeModeWindowPresented = false;            // 29
    bool showMediaGalleryDrawer = false;               // 30
    bool isProjectChatEnabled = false;                 // 31
    bool isProjectPublishEnabled = false;              // 32
    bool isProjectVersionsEnabled = false;             // 33
    bool isEditorPerformanceSettingsEnabled = false;   // 34
    bool isProjectTitleFieldFocused = false;           // 35
};

inline constexpr int kEditorObservedValueCount = 35;

// Reactions owned by other components, each called where its observer's reaction runs.
struct EditorObserverHooks {
    std::function<void(const QString& wallpaperID)> warmWallpaper;        // 1
    std::function<void()> configureBackgroundVideoPlayerIfNeeded;         // 2
    std::function<void()> updateBackgroundVideoPlaybackState;             // 3
    std::function<void()> handleEditorPerformanceSettingsChange;          // 4-8
    std::function<void()> handleTimelineQuickRecordingSourceStateChanged; // 10-13
    std::function<void(const ZelEditorState&)> editorStatePipeline;       // 15
    std::function<void()> handleCameraClipChange;                         // 16
    std::function<void()> handleAudioClipChange;                          // 17
    std::function<void()> synchronizeSceneTransitionVideoPlayer;          // 18-20
    std::function<void()> syncSelectedZoomKeyframeToPlaybackTime;         // 18, 19, 21
    std::function<void()> runNextQueuedCaptionGenerationRequestIfNeeded;  // 24
    std::function<void()> runNextQueuedAudioCleanupRequestIfNeeded;       // 25
    std::function<void()> syncSelectedTextColorPickerState;               // 26
    std::function<void()> syncEditableProjectTitleWithFileURL;            // 27
    std::function<void(std::optional<int>, std::optional<QUrl>)> updateEditorWindowProjectFileURL;
    std::function<void()> refreshCodeModeDraftFromProject;      // 29
    std::function<void()> reloadMediaGallery;                   // 30
    std::function<void()> ensureProjectPublishDefaultsIfNeeded; // 32
    std::function<void()> persistProjectPublishState;           // 32
    std::function<void()> refreshProjectVersionEntries;         // 33
    std::function<void()> discardProjectVersionPreviewIfNeeded; // 33
    std::function<void()> finishProjectTitleEditing;            // 35
    // The chat field takes focus one event-loop turn after the chat opens.
    std::function<void(std::function<void()>)> postToNextTurn;
    // Called with each observer number whose reaction ran, in order (diagnostics and tests).
    std::function<void(int)> reactionRan;
};

// What the reactions read and write.
struct EditorObserverContext {
    EditorViewState& state;
    EditorWorkspaceState& workspace;
    EditorSettings& settings;
    ProjectDocumentController& document;
    std::function<ZelEditorState()> currentEditorState;
    std::function<EditorCaptureSourceChoice()> captureSources; // unset: nothing included
    std::function<std::optional<TimelineClip>()> selectedScreenClip;
    std::function<std::optional<TimelineClip>()> selectedCameraClip;
    std::function<bool(const QUrl&)> mediaHasAudio;
    // Replaces the live annotation with the same ID.
    std::function<void(const EditorAnnotation&)> assignAnnotation;
};

class EditorChangeObservers {
public:
    EditorChangeObservers(EditorObserverContext context, EditorObserverHooks& hooks);
    ~EditorChangeObservers();

    // Takes the present values as the ones the next flush compares with (start-up, after
    // which the observers are attached).
    void attach();
    bool isAttached() const { return m_attached; }
    // Runs the reactions of what changed since the last flush and reports the kinds that
    // changed (the time and the playhead apart: the playhead when more than the time moved).
    // Nothing runs before attach().
    EditorChange flush();

    EditorObservedValues observe() const;

private:
    struct Groups;
    Groups groupValues() const;
    void react(int number, const EditorObservedValues& now);
    void closePanel(bool& flag) { flag = false; }
    void fixScreenInspectorTab();
    void fixCameraInspectorTab();
    void applyLineWidth(double width);
    void call(const std::function<void()>& hook) const
    {
        if (hook)
            hook();
    }

    EditorObserverContext m_context;
    EditorObserverHooks& m_hooks;
    bool m_attached = false;
    EditorObservedValues m_last;
    std::unique_ptr<Groups> m_lastGroups;
};

// The font size a sizeless text annotation gets with a line width.
double textFontSizeForLineWidth(double lineWidth);
// The line width of the inspector given to an annotation: its width, and a text annotation
// without a font size the size that goes with it.
void applyLineWidthToAnnotation(EditorAnnotation& annotation, double lineWidth);

} // namespace frambolt
