#include "editor/editor_change_observers.h"

#include "editor/editor_settings.h"
#include "editor/document/project_document_controller.h"
#include "editor/model/screen/screen_layer_rules.h"

#include <algorithm>
#include <tuple>

namespace frambolt {

namespace {

using Values = EditorObservedValues;
using Differs = bool (*)(const Values&, const Values&);

template <auto Member>
bool differs(const Values& a, const Values& b)
{
    return a.*Member != b.*Member;
}

// Observer n is kObservers[n - 1].
constexpr std::array<Differs, kEditorObservedValueCount> kObservers = {
    differs<&Values::selectedWallpaperPresetID>,
    differs<&Values::uploadedBackgroundVideoURL>,
    differs<&Values::backgroundMode>,
    differs<&Values::editorPreviewQualityRawValue>,
    differs<&Values::editorPreviewBackgroundBlurEnabled>,
    differs<&Values::editorPreviewMotionEffectsEnabled>,
    differs<&Values::editorPreviewSceneTransitionsEnabled>,
    differs<&Values::editorPreviewTimelineWaveformsEnabled>,
    differs<&Values::selectedGradientStyle>,
    differs<&Values::includeMicrophone>,
    differs<&Values::selectedMicrophoneDeviceID>,
    differs<&Values::includeCamera>,
    differs<&Values::selectedCameraDeviceID>,
    differs<&Values::annotationLineWidth>,
    differs<&Values::currentEditorState>,
    differs<&Values::editorCameraClipIdentity>,
    differs<&Values::previewAudioSourceIdentity>,
    differs<&Values::playbackTime>,
    differs<&Values::isPlaybackActive>,
    differs<&Values::isScrubbingTimeline>,
    differs<&Values::selectedScreenClipID>,
    differs<&Values::selectedCameraClipID>,
    differs<&Values::selectedAudioClipID>,
    differs<&Values::isGeneratingCaptions>,
    differs<&Values::isCleaningAudio>,
    differs<&Values::selectedAnnotationID>,
    differs<&Values::projectFileURL>,
    differs<&Values::editorWindowNumber>,
    differs<&Values::isCodeModeWindowPresented>,
    differs<&Values::showMediaGalleryDrawer>,
    differs<&Values::isProjectChatEnabled>,
    differs<&Values::isProjectPublishEnabled>,
    differs<&Values::isProjectVersionsEnabled>,
    differs<&Values::isEditorPerformanceSettingsEnabled>,
    differs<&Values::isProjectTitleFieldFocused>,
};

// Reactions that close panels or reset tabs feed further passes; this bounds a cycle of
// reactions that would otherwise never settle.
constexpr int kMaximumPasses = 8;

} // namespace

double textFontSizeForLineWidth(double lineWidth)
{
    return std::max(lineWidth * 2.6, 13.0);
}

void applyLineWidthToAnnotation(EditorAnnotation& annotation, double lineWidth)
{
    annotation.lineWidth = lineWidth;
    if (annotation.tool == EditorTool::text && !annotation.fontSize)
        annotation.fontSize = textFontSizeForLineWidth(lineWidth);
}

struct EditorChangeObservers::Groups {
    TimelineProject timeline;
    EditorSelection selection;
    std::tuple<double, bool, bool, std::optional<QUuid>> playhead;
    std::pair<ZelEditorState, EditorCanvasRatio> look;
    std::tuple<bool, bool, bool, bool, bool, bool, bool, bool, bool, EditorTool, double, bool,
               QString, QString, bool, bool, bool, bool, std::optional<QUrl>, bool, QString,
               QString, EditorWorkspaceState>
        panels;
    std::tuple<HoverGroup, HoverGroup, HoverGroup, std::optional<QUuid>,
               std::optional<PreviewLayerSelectionTarget>>
        hover;
};

EditorChangeObservers::EditorChangeObservers(EditorObserverContext context,
                                             EditorObserverHooks& hooks)
    : m_context(std::move(context)), m_hooks(hooks)
{
}

EditorChangeObservers::~EditorChangeObservers() = default;

EditorObservedValues EditorChangeObservers::observe() const
{
    const EditorViewState& s = m_context.state;
    const EditorSettings& settings = m_context.settings;
    const EditorCaptureSourceChoice sources =
        m_context.captureSources ? m_context.captureSources() : EditorCaptureSourceChoice{};
    Values v;
    v.selectedWallpaperPresetID = s.backgroundPresets.selectedWallpaperPresetID;
    v.uploadedBackgroundVideoURL = s.backgroundMedia.uploadedBackgroundVideoURL;
    v.backgroundMode = s.look.backgroundMode;
    v.editorPreviewQualityRawValue = settings.editorPreviewQualityRawValue();
    v.editorPreviewBackgroundBlurEnabled = settings.editorPreviewBackgroundBlurEnabled();
    v.editorPreviewMotionEffectsEnabled = settings.editorPreviewMotionEffectsEnabled();
    v.editorPreviewSceneTransitionsEnabled = settings.editorPreviewSceneTransitionsEnabled();
    v.editorPreviewTimelineWaveformsEnabled = settings.editorPreviewTimelineWaveformsEnabled();
    v.selectedGradientStyle = s.backgroundPresets.selectedGradientStyle;
    v.includeMicrophone = sources.includeMicrophone;
    v.selectedMicrophoneDeviceID = sources.selectedMicrophoneDeviceID;
    v.includeCamera = sources.includeCamera;
    v.selectedCameraDeviceID = sources.selectedCameraDeviceID;
    v.annotationLineWidth = s.tools.annotationLineWidth;
    v.currentEditorState = m_context.currentEditorState();
    v.playbackTime = s.playbackTime;
    v.isPlaybackActive = s.playback.isPlaybackActive;
    v.isScrubbingTimeline = s.playback.isScrubbingTimeline;
    v.selectedScreenClipID = s.selection.selectedScreenClipID;
    v.selectedCameraClipID = s.selection.selectedCameraClipID;
    v.selectedAudioClipID = s.selection.selectedAudioClipID;
    v.isGeneratingCaptions = s.captionTasks.isGeneratingCaptions;
    v.isCleaningAudio = s.captionTasks.isCleaningAudio;
    v.selectedAnnotationID = s.selection.selectedAnnotationID;
    v.projectFileURL = m_context.document.projectFileURL();
    v.editorWindowNumber = s.livePreview.editorWindowNumber;
    v.isCodeModeWindowPresented = s.panels.isCodeModeWindowPresented;
    v.showMediaGalleryDrawer = s.panels.showMediaGalleryDrawer;
    v.isProjectChatEnabled = s.panels.isProjectChatEnabled;
    v.isProjectPublishEnabled = s.panels.isProjectPublishEnabled;
    v.isProjectVersionsEnabled = s.versions.isProjectVersionsEnabled;
    v.isEditorPerformanceSettingsEnabled = s.panels.isEditorPerformanceSettingsEnabled;
    v.isProjectTitleFieldFocused = m_context.document.isProjectTitleFieldFocused();
    return v;
}

EditorChangeObservers::Groups EditorChangeObservers::groupValues() const
{
    const EditorViewState& s = m_context.state;
    const EditorSettings& settings = m_context.settings;
    const ProjectDocumentController& document = m_context.document;
    EditorWorkspaceState panes = m_context.workspace;
    panes.topBarHover = panes.leftToolHover = panes.publishHover = {};
    Groups g;
    // The timeline is compared and kept by flush itself, track by track.
    g.selection = s.selection;
    g.playhead = {s.playbackTime, s.playback.isPlaybackActive, s.playback.isScrubbingTimeline,
                  s.currentScreenClipID};
    g.look = {m_context.currentEditorState(), s.canvasRatio};
    g.panels = {s.panels.isEditorPerformanceSettingsEnabled,
                s.panels.showExportOptions,
                s.panels.isCodeModeWindowPresented,
                s.panels.showMediaGalleryDrawer,
                s.panels.isProjectChatEnabled,
                s.panels.isProjectPublishEnabled,
                s.versions.isProjectVersionsEnabled,
                s.chrome.isLeftSidebarLayersMenuExpanded,
                settings.isLeftSidebarExpanded(),
                s.tools.activeTool,
                s.exportProgress.exportProgress,
                s.playback.isExporting,
                rawValue(settings.exportTarget()),
                settings.editorPreviewQualityRawValue(),
                settings.editorPreviewBackgroundBlurEnabled(),
                settings.editorPreviewMotionEffectsEnabled(),
                settings.editorPreviewSceneTransitionsEnabled(),
                settings.editorPreviewTimelineWaveformsEnabled(),
                document.projectFileURL(),
                document.saveStatus().saved,
                document.saveStatus().reason,
                document.editableProjectTitle(),
                panes};
    g.hover = {m_context.workspace.topBarHover, m_context.workspace.leftToolHover,
               m_context.workspace.publishHover, s.pointer.hoveredAnnotationID,
               s.pointer.hoveredPreviewLayerTarget};
    return g;
}

void EditorChangeObservers::attach()
{
    m_last = observe();
    m_lastGroups = std::make_unique<Groups>(groupValues());
    m_lastGroups->timeline = m_context.state.editorTimeline;
    m_attached = true;
}

EditorChange EditorChangeObservers::flush()
{
    if (!m_attached)
        return {};
    for (int pass = 0; pass < kMaximumPasses; ++pass) {
        const Values now = observe();
        const Values before = m_last;
        // The values seen now are the ones reactions compare with: a reaction that changes a
        // value makes the next pass react to that change.
        m_last = now;
        bool reacted = false;
        for (int index = 0; index < kEditorObservedValueCount; ++index) {
            if (!kObservers[std::size_t(index)](before, now))
                continue;
            reacted = true;
            react(index + 1, now);
        }
        if (!reacted)
            break;
    }
    m_last = observe();

    Groups now = groupValues();
    EditorChange changed;
    // Compared in place, and only the tracks that changed are copied: the screen track's
    // looks with all their annotations are the bulk of a timeline and an edit of another
    // track leaves them as they were.
    const TimelineProject& timeline = m_context.state.editorTimeline;
    TimelineProject& kept = m_lastGroups->timeline;
    if (timeline != kept) {
        changed |= EditorChange::timeline;
        kept.id = timeline.id;
        kept.name = timeline.name;
        kept.tracks.resize(timeline.tracks.size());
        for (std::size_t i = 0; i < timeline.tracks.size(); ++i) {
            if (kept.tracks[i] != timeline.tracks[i])
                kept.tracks[i] = timeline.tracks[i];
        }
    }
    now.timeline = std::move(kept);
    const auto& [time, playing, scrubbing, clip] = now.playhead;
    const auto& [timeBefore, playingBefore, scrubbingBefore, clipBefore] = m_lastGroups->playhead;
    if (time != timeBefore)
        changed |= EditorChange::time;
    if (std::tie(playing, scrubbing, clip) != std::tie(playingBefore, scrubbingBefore, clipBefore))
        changed |= EditorChange::playhead;
    if (now.selection != m_lastGroups->selection)
        changed |= EditorChange::selection;
    if (now.look != m_lastGroups->look)
        changed |= EditorChange::look;
    if (now.panels != m_lastGroups->panels)
        changed |= EditorChange::panels;
    if (now.hover != m_lastGroups->hover)
        changed |= EditorChange::hover;
    *m_lastGroups = std::move(now);
    return changed;
}

void EditorChangeObservers::react(int number, const EditorObservedValues& now)
{
    EditorViewState& s = m_context.state;
    EditorWorkspaceState& w = m_context.workspace;
    if (m_hooks.reactionRan)
        m_hooks.reactionRan(number);
    switch (number) {
    case 1:
        if (m_hooks.warmWallpaper)
            m_hooks.warmWallpaper(now.selectedWallpaperPresetID);
        break;
    case 2: call(m_hooks.configureBackgroundVideoPlayerIfNeeded); break;
    case 3:
        call(m_hooks.updateBackgroundVideoPlaybackState);
        if (now.backgroundMode != EditorBackgroundMode::gradient) {
            s.backgroundPresets.selectedGradientColorHandle.reset();
            s.backgroundPresets.gradientDragHandle.reset();
        }
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: call(m_hooks.handleEditorPerformanceSettingsChange); break;
    case 9:
        s.backgroundPresets.selectedGradientColorHandle.reset();
        s.backgroundPresets.gradientDragHandle.reset();
        break;
    case 10:
    case 11:
    case 12:
    case 13: call(m_hooks.handleTimelineQuickRecordingSourceStateChanged); break;
    case 14: applyLineWidth(now.annotationLineWidth); break;
    case 15:
        if (m_hooks.editorStatePipeline)
            m_hooks.editorStatePipeline(now.currentEditorState);
        break;
    case 16: call(m_hooks.handleCameraClipChange); break;
    case 17: call(m_hooks.handleAudioClipChange); break;
    case 18:
        if (!now.isPlaybackActive || now.isScrubbingTimeline) {
            call(m_hooks.synchronizeSceneTransitionVideoPlayer);
            call(m_hooks.syncSelectedZoomKeyframeToPlaybackTime);
        }
        break;
    case 19:
        if (now.isPlaybackActive) {
            s.pointer.hoveredPreviewLayerTarget.reset();
            s.pointer.hoveredAnnotationID.reset();
        } else {
            call(m_hooks.syncSelectedZoomKeyframeToPlaybackTime);
        }
        call(m_hooks.synchronizeSceneTransitionVideoPlayer);
        break;
    case 20: call(m_hooks.synchronizeSceneTransitionVideoPlayer); break;
    case 21:
        call(m_hooks.syncSelectedZoomKeyframeToPlaybackTime);
        fixScreenInspectorTab();
        s.captionTasks.captionGenerationMessage.reset();
        s.captionTasks.captionGenerationErrorMessage.reset();
        break;
    case 22:
        fixCameraInspectorTab();
        s.captionTasks.captionGenerationMessage.reset();
        s.captionTasks.captionGenerationErrorMessage.reset();
        break;
    case 23:
        s.captionTasks.captionGenerationMessage.reset();
        s.captionTasks.captionGenerationErrorMessage.reset();
        break;
    case 24: call(m_hooks.runNextQueuedCaptionGenerationRequestIfNeeded); break;
    case 25: call(m_hooks.runNextQueuedAudioCleanupRequestIfNeeded); break;
    case 26:
        s.captionTasks.isAnnotationWordTimingJSONEditorExpanded = false;
        s.captionTasks.annotationWordTimingJSONDraft = QStringLiteral("[]");
        s.captionTasks.annotationWordTimingJSONErrorMessage.reset();
        s.inspectorTabs.selectedAnnotationInspectorTab = AnnotationInspectorTab::style;
        call(m_hooks.syncSelectedTextColorPickerState);
        break;
    case 27: call(m_hooks.syncEditableProjectTitleWithFileURL); [[fallthrough]];
    case 28:
        if (m_hooks.updateEditorWindowProjectFileURL)
            m_hooks.updateEditorWindowProjectFileURL(now.editorWindowNumber, now.projectFileURL);
        break;
    case 29:
        if (now.isCodeModeWindowPresented) {
            call(m_hooks.refreshCodeModeDraftFromProject);
        } else {
            w.isCodeEditorFocused = false;
            w.isCodeModeSearchFieldFocused = false;
            w.isCodeModeReplaceFieldFocused = false;
        }
        break;
    case 30:
        if (now.showMediaGalleryDrawer)
            call(m_hooks.reloadMediaGallery);
        else
            w.isMediaGalleryDropTargeted = false;
        break;
    case 31:
        if (now.isProjectChatEnabled) {
            closePanel(s.panels.isEditorPerformanceSettingsEnabled);
            closePanel(s.versions.isProjectVersionsEnabled);
            closePanel(s.panels.isProjectPublishEnabled);
            auto focusChat = [&w] { w.isProjectChatFieldFocused = true; };
            if (m_hooks.postToNextTurn)
                m_hooks.postToNextTurn(focusChat);
            else
                focusChat();
        } else {
            w.isProjectChatFieldFocused = false;
        }
        break;
    case 32:
        if (now.isProjectPublishEnabled) {
            closePanel(s.panels.isEditorPerformanceSettingsEnabled);
            closePanel(s.versions.isProjectVersionsEnabled);
            closePanel(s.panels.isProjectChatEnabled);
            w.rightSidebarWidth = std::max(w.rightSidebarWidth, 420.0);
            call(m_hooks.ensureProjectPublishDefaultsIfNeeded);
        } else {
            w.hasFocusedProjectPublishField = false;
            w.isProjectPublishPromptPresented = false;
            call(m_hooks.persistProjectPublishState);
        }
        break;
    case 33:
        if (now.isProjectVersionsEnabled) {
            closePanel(s.panels.isEditorPerformanceSettingsEnabled);
            closePanel(s.panels.isProjectChatEnabled);
            closePanel(s.panels.isProjectPublishEnabled);
            call(m_hooks.refreshProjectVersionEntries);
        } else {
            call(m_hooks.discardProjectVersionPreviewIfNeeded);
        }
        break;
    case 34:
        if (now.isEditorPerformanceSettingsEnabled) {
            closePanel(s.panels.isProjectChatEnabled);
            closePanel(s.panels.isProjectPublishEnabled);
            closePanel(s.versions.isProjectVersionsEnabled);
        }
        break;
    case 35:
        if (!now.isProjectTitleFieldFocused && m_context.document.isEditingProjectTitle())
            call(m_hooks.finishProjectTitleEditing);
        break;
    default: break;
    }
}

void EditorChangeObservers::fixScreenInspectorTab()
{
    const auto clip = m_context.selectedScreenClip ? m_context.selectedScreenClip() : std::nullopt;
    const std::vector<ScreenLayerInspectorTab> offered = availableScreenInspectorTabs(
        clip && m_context.mediaHasAudio && m_context.mediaHasAudio(clip->sourceURL));
    const QString stored = m_context.settings.selectedScreenInspectorTabRawValue();
    const ScreenLayerInspectorTab tab =
        enumFromRawValue<ScreenLayerInspectorTab>(QStringView(stored))
            .value_or(ScreenLayerInspectorTab::layout);
    if (std::ranges::find(offered, tab) == offered.end())
        m_context.settings.setSelectedScreenInspectorTabRawValue(
            rawValue(ScreenLayerInspectorTab::layout));
}

void EditorChangeObservers::fixCameraInspectorTab()
{
    const auto clip = m_context.selectedCameraClip ? m_context.selectedCameraClip() : std::nullopt;
    if (!clip)
        return;
    const bool hasAudio = m_context.mediaHasAudio && m_context.mediaHasAudio(clip->sourceURL);
    CameraLayerInspectorTab& tab = m_context.state.inspectorTabs.selectedCameraInspectorTab;
    if (tab == CameraLayerInspectorTab::audio && !hasAudio)
        tab = CameraLayerInspectorTab::layout;
}

void EditorChangeObservers::applyLineWidth(double width)
{
    const auto& id = m_context.state.selection.selectedAnnotationID;
    if (!id || !m_context.assignAnnotation)
        return;
    const auto& annotations = m_context.state.annotations;
    const auto found = std::ranges::find(annotations, *id, &EditorAnnotation::id);
    if (found == annotations.end())
        return;
    EditorAnnotation annotation = *found;
    applyLineWidthToAnnotation(annotation, width);
    m_context.assignAnnotation(annotation);
}

} // namespace frambolt
