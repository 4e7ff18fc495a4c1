#pragma once

// The working state of one editor window, grouped by the subsystem that owns it. Every
// member keeps the name and start value the rest of the editor refers to. Groups whose
// values are players, decoded media or platform handles belong to the components that
// own those resources and are not part of these records.
//
// Thread contract: main thread only.

#include "export/editor_export_options.h"
#include "project/editor_session.h"
#include "project/mouse_trace_file.h"
#include "project/project_version_store.h"
#include "project/zel_records.h"
#include "project/zel_zoom_keyframe.h"
#include "render/backgrounds/background_presets.h"
#include "export/export_progress_snapshot.h"
#include "editor/editor_timeline_state.h"
#include "render/editor_options.h"
#include "editor/timeline/timeline_support_types.h"

#include <QDateTime>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace frambolt {

// The first seek of a player always happens: this is farther than 1/120 s from any time.
inline constexpr double kNeverSeekedTime = std::numeric_limits<double>::lowest();

// The working copy of the look of the segment being edited, apart from the project-wide canvas
// ratio and its zoom (both in EditorTimelineState), its gradient and presets
// (BackgroundPresetState), its background media (BackgroundMediaState) and its tools and
// annotations (AnnotationToolState). The fields it shares with the stored look convert through
// one table (segment_look_fields.h). Colours are straight RGBA with components in 0…1.
struct SegmentLookState {
    EditorBackgroundMode backgroundMode = EditorBackgroundMode::wallpaper;
    RGBAColorData backgroundColor{0.08, 0.12, 0.18, 1};
    double backgroundBlur = 0;
    PositionGridPlacement mainMediaPosition = PositionGridPlacement::center;
    PositionGridPlacement mainMediaContentPosition = PositionGridPlacement::center;
    bool mediaContainerKeepsAspectRatio = false;
    double mediaContainerWidthPercent = 100;
    double mediaContainerHeightPercent = 100;
    double paddingAmount = 50;
    double cornerRadius = 30;
    double insetAmount = 50;
    RGBAColorData mediaStrokeColor{1, 1, 1, 1};
    double mediaStrokeWidth = 1;
    double mediaStrokeOpacity = 0.24;
    double shadowStrength = 51;
    double layerBlur = 0;
    bool layerMotionBlurEnabled = false;
    std::optional<QPointF> mediaZoomAnchorDragPreview;
    double mediaZoomTransitionInEndNormalized = 0;
    double mediaZoomTransitionOutStartNormalized = 1;
    std::optional<QString> mediaCursorStyleRawValue;
    std::optional<QString> mediaCursorSizeRawValue;
    std::optional<QUrl> mediaCursorCustomImageURL;
    std::map<QString, QUrl> mediaCursorCustomImageURLsByKind;
    MouseTraceCursorKind selectedCursorPreviewKind = MouseTraceCursorKind::arrow;
    std::optional<double> layerTransitionInStartNormalized;
    std::optional<double> layerTransitionOutStartNormalized;
    std::optional<double> layerAnimationDuration;
    std::optional<QString> layerAnimationTimingRawValue;
    std::optional<QString> sceneTransitionStyleRawValue;
    std::optional<double> sceneTransitionAnimationDuration;
    std::optional<QString> sceneTransitionAnimationTimingRawValue;
    std::optional<double> layerTransitionStartOpacity;
    std::optional<double> layerTransitionStartX;
    std::optional<double> layerTransitionStartY;
    std::optional<double> layerTransitionStartBlur;
    std::optional<double> layerTransitionStartScale;
    bool hasAttemptedInitialMouseTraceImport = false;

    bool operator==(const SegmentLookState&) const = default;
};

// Wallpaper and gradient choices; points are unit coordinates of the canvas.
struct BackgroundPresetState {
    QString selectedWallpaperPresetID = QString::fromLatin1(kSystemWallpaperPresetID);
    QString selectedGradientPresetID = QString::fromLatin1(kDefaultGradientPresetID);
    EditorGradientStyle selectedGradientStyle = EditorGradientStyle::linear;
    RGBAColorData gradientPrimaryColor{0.19, 0.62, 0.82, 1};
    RGBAColorData gradientSecondaryColor{0.04, 0.11, 0.24, 1};
    QPointF gradientLinearStartPoint{0.08, 0.15};
    QPointF gradientLinearEndPoint{0.92, 0.85};
    QPointF gradientRadialCenterPoint{0.5, 0.5};
    QPointF gradientRadialRadiusPoint{0.86, 0.52};
    QPointF gradientAngularCenterPoint{0.5, 0.5};
    double gradientAngularRotationDegrees = 0;
    std::optional<GradientControlHandle> selectedGradientColorHandle;
    std::optional<GradientControlHandle> gradientDragHandle;

    bool operator==(const BackgroundPresetState&) const = default;
};

// Image and video behind the canvas and the decoded pictures the preview keeps.
struct BackgroundMediaState {
    std::optional<QUrl> uploadedBackgroundURL;
    std::optional<QUrl> uploadedBackgroundVideoURL;
    std::optional<QImage> cachedUploadedBackgroundImage;
    std::optional<QUrl> loadedBackgroundVideoURL;
    std::optional<QImage> cachedSourceImage;
    std::map<QString, QImage> sceneTransitionMediaFrames;
    std::set<QString> sceneTransitionMediaFrameLoadKeys;
    std::optional<QImage> cachedSystemWallpaperImage;
    std::optional<QImage> renderedUploadedBackgroundImage;
    std::optional<QImage> renderedSystemWallpaperImage;
    QSizeF sourcePreviewSizeCache{16, 9};
};

// The active tool, what new layers start with, and drawing on the canvas. The live annotation
// list, the selected annotation, the inspector's colour and text controls and the selection
// drag are part of EditorTimelineState.
struct AnnotationToolState {
    EditorTool activeTool = EditorTool::select;
    RGBAColorData selectedTextBackgroundPickerColor{0, 0, 0, 1};
    RGBAColorData selectedTextStrokePickerColor{0, 0, 0, 1};
    RGBAColorData selectedTextActiveWordBackgroundPickerColor{0, 1, 0, 1};
    RGBAColorData selectedTextActiveWordTextPickerColor{1, 1, 1, 1};
    std::optional<QUuid> selectedTextColorPickerAnnotationID;
    double annotationLineWidth = 4;
    int annotationsRevision = 0;
    std::vector<QPointF> draftPath;
    std::optional<QPointF> draftRectStart;
    std::optional<QPointF> draftRectEnd;
    std::optional<QPointF> draftRectLastPoint;
};

// Whether an export runs, the editor alert, and the preview playback clock (the playhead and
// the active segment are part of EditorTimelineState).
struct PlaybackState {
    bool isExporting = false;
    std::optional<QString> exportMessage;
    bool isPlaybackActive = false;
    bool isScrubbingTimeline = false;
    bool wasPlayingBeforeScrub = false;
    std::optional<QDateTime> lastPlaybackTickDate;
};

// What the preview players have loaded and where they were last seeked.
struct LoadedSourceState {
    std::map<QString, QImage> screenImageCache;
    std::map<QString, QSizeF> screenVideoSizeCache;
    std::optional<QUuid> loadedCameraClipID;
    double loadedCameraClipStartTime = 0;
    double loadedCameraClipDuration = 0;
    double loadedCameraClipSourceStartOffset = 0;
    double loadedCameraClipPlaybackRate = 1;
    std::optional<QString> loadedMainSourceIdentity;
    std::optional<QUuid> loadedSceneTransitionClipID;
    std::optional<QString> loadedSceneTransitionSourceIdentity;
    double loadedSceneTransitionSourceStartOffset = 0;
    std::optional<QString> loadedPreviewAudioSourceIdentity;
    std::optional<QString> pendingPreviewAudioSourceIdentity;
    std::optional<QUrl> previewAudioFileURL;
    std::optional<QUuid> lastMainSeekClipID;
    double lastMainSeekTime = kNeverSeekedTime;
    std::optional<QUuid> lastSceneTransitionSeekClipID;
    double lastSceneTransitionSeekTime = kNeverSeekedTime;
    std::optional<QUuid> lastCameraSeekClipID;
    double lastCameraSeekTime = kNeverSeekedTime;
    double lastAudioSeekTime = kNeverSeekedTime;
};

// The inspector tabs of a selected camera clip and annotation (the screen tab is a stored
// setting).
struct InspectorTabState {
    CameraLayerInspectorTab selectedCameraInspectorTab = CameraLayerInspectorTab::layout;
    AnnotationInspectorTab selectedAnnotationInspectorTab = AnnotationInspectorTab::style;
};

// Caption generation and audio clean-up queues and the word-timing JSON editor.
struct CaptionTaskState {
    bool isGeneratingCaptions = false;
    std::optional<QUuid> captionGenerationTargetClipID;
    std::optional<QString> captionGenerationMessage;
    std::optional<QString> captionGenerationErrorMessage;
    std::vector<QUuid> pendingAutoCaptionSourceClipIDs;
    std::vector<QueuedCaptionGenerationRequest> pendingManualCaptionGenerationRequests;
    bool isCleaningAudio = false;
    std::optional<QUuid> audioCleaningTargetClipID;
    std::optional<QString> audioCleaningMessage;
    std::optional<QString> audioCleaningErrorMessage;
    std::vector<QUuid> pendingAudioCleanupClipIDs;
    std::vector<PreviewAITaskItem> previewAITaskItems;
    bool isAnnotationWordTimingJSONEditorExpanded = false;
    QString annotationWordTimingJSONDraft = QStringLiteral("[]");
    std::optional<QString> annotationWordTimingJSONErrorMessage;
};

// The version history panel and its preview. The project file, the last persisted snapshot
// and the undo bookkeeping belong to the document controller and the state tracker.
struct VersionHistoryState {
    bool isProjectVersionsEnabled = false;
    std::vector<ProjectVersionEntry> projectVersionEntries;
    std::map<QUrl, QImage> projectVersionPreviewCache;
    std::set<QUrl> projectVersionPreviewLoadingEntryIDs;
    std::optional<QString> selectedProjectVersionAspectRatioGroupID;
    std::optional<QUrl> loadedProjectVersionEntryID;
    bool isPreviewingProjectVersion = false;
    bool isRestoringProjectVersion = false;
    std::optional<QDateTime> versionDirtySince;
    std::optional<QString> versionsStatusMessage;
    bool versionsStatusIsError = false;
};

// Which optional panels and windows are open.
struct PanelState {
    bool isEditorPerformanceSettingsEnabled = false;
    bool showExportOptions = false;
    bool isCodeModeWindowPresented = false;
    bool showMediaGalleryDrawer = false;
    bool isProjectChatEnabled = false;
    bool isProjectPublishEnabled = false;
};

// The project-JSON editor's status and search fields.
struct CodeModeState {
    int codeModeEditorRevision = 0;
    std::optional<QString> codeModeStatusMessage;
    bool codeModeStatusIsError = false;
    QString codeModeSearchQuery;
    QString codeModeReplaceText;
};

// The layers menu of the left sidebar and the horizontal scroll and zoom of the timeline view.
struct ChromeState {
    bool isLeftSidebarLayersMenuExpanded = false;
    double leftSidebarLayersMenuContentHeight = 0;
    double timelineHorizontalScrollOffset = 0;
    double timelineTrackViewportWidth = 1;
    double timelineZoomPercent = 100;
};

// A camera or microphone recording made straight into a timeline lane.
struct TimelineQuickRecordingState {
    std::optional<TimelineQuickRecordingKind> activeTimelineQuickRecordingKind;
    // A start is on its way (permissions, devices): the record buttons wait for it.
    bool isStartingTimelineQuickRecording = false;
    std::optional<double> activeTimelineQuickRecordingStartTime;
    bool activeTimelineCameraMicAudioRecordingStarted = false;
    std::optional<QDateTime> activeTimelineCameraStartReferenceDate;
    std::optional<QDateTime> activeTimelineCameraMicAudioStartReferenceDate;
    bool isStoppingTimelineQuickRecording = false;
};

// Progress, power assertion and the restart after system sleep of an export; the options
// themselves are stored settings.
struct ExportProgressState {
    double exportProgress = 0;
    std::optional<EditorExportProgressSnapshot> exportProgressSnapshot;
    bool exportProgressOverlayElementsVisible = false;
    quint32 exportPowerAssertionID = 0;
    bool exportSleepRestartRequested = false;
    bool exportSleepRestartPendingWake = false;
    bool exportSleepResumeAudioOnly = false;
    std::optional<QUrl> exportSleepResumeOutputURL;
    std::optional<QUrl> exportSleepResumeSegmentDirectoryURL;
    std::optional<QUrl> lastExportedVideoURL;
};

// The measured live preview and the window that shows this editor.
struct LivePreviewGeometryState {
    QSizeF livePreviewStageSize{0, 0};
    QSizeF livePreviewCanvasBoundsSize{0, 0};
    QRectF livePreviewMediaRect;
    std::optional<int> editorWindowNumber;
};

// Every group of one editor window: the timeline editing state it extends, then the rest by
// concern. The zoom working values (percent, anchor, duration, timing, offsets, rotations,
// perspective, camera auto-scale, default percent), the zoom keyframes and the selected
// keyframe live in `zoom`. Hover, focus, drop targets and pane sizes belong to the widgets
// that show them.
struct EditorViewState : EditorTimelineState {
    SegmentLookState look;
    BackgroundPresetState backgroundPresets;
    BackgroundMediaState backgroundMedia;
    AnnotationToolState tools;
    PlaybackState playback;
    LoadedSourceState loadedSources;
    InspectorTabState inspectorTabs;
    CaptionTaskState captionTasks;
    VersionHistoryState versions;
    PanelState panels;
    CodeModeState codeMode;
    ChromeState chrome;
    TimelineQuickRecordingState quickRecording;
    ExportProgressState exportProgress;
    LivePreviewGeometryState livePreview;

    // The identity of the open project, taken from its session.
    QUuid currentProjectID;
    QUrl currentProjectSourceURL;
    EditorMediaType currentProjectMediaType = EditorMediaType::video;
};

} // namespace frambolt
