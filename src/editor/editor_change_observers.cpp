#include "editor/editor_change_observers.h"

#include "editor/editor_settings.h"
#include "editor/document/project_document_controller.h"
#include "editor/model/screen/screen_layer_rules.h"

#include <algorithm>
#include <tuple>

namespace frambolt {

namespace {

// Rules that close panels or reset tabs feed further passes; this bounds a cycle of rules that
// would otherwise never settle.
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

// One rule: `step` reads the value it follows, and reacts when it differs from the one it last
// saw (true then); `rebase` takes the present value as the one last seen.
struct EditorChangeObservers::Rule {
    const char* name;
    std::function<void()> rebase;
    std::function<bool()> step;
};

template <typename T>
void EditorChangeObservers::follow(const char* name, std::function<T()> read,
                                   std::function<void(const T&)> react)
{
    auto last = std::make_shared<T>();
    m_rules.push_back(Rule{name, [read, last] { *last = read(); },
                           [this, name, read, react, last] {
                               T now = read();
                               if (now == *last)
                                   return false;
                               *last = now;
                               if (m_hooks.reactionRan)
                                   m_hooks.reactionRan(name);
                               react(now);
                               return true;
                           }});
}

struct EditorChangeObservers::Groups {
    TimelineProject timeline;
    EditorSelection selection;
    std::tuple<double, bool, bool, std::optional<QUuid>> playhead;
    EditorCanvasRatio canvasRatio{};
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
    addRules();
}

EditorChangeObservers::~EditorChangeObservers() = default;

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
    g.canvasRatio = s.canvasRatio;
    g.panels = {s.panels.isEditorPerformanceSettingsEnabled,
                s.panels.showExportOptions,
                s.panels.isCodeModeWindowPresented,
                s.panels.showMediaGalleryDrawer,
                s.panels.isProjectChatEnabled,
                s.panels.isProjectPublishEnabled,
                s.panels.isProjectVersionsEnabled,
                s.chrome.isLeftSidebarLayersMenuExpanded,
                settings.isLeftSidebarExpanded(),
                s.tools.activeTool,
                s.exportProgress.exportProgress,
                s.exportProgress.isExporting,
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
    for (const Rule& rule : m_rules)
        rule.rebase();
    m_lastGroups = std::make_unique<Groups>(groupValues());
    m_lastGroups->timeline = m_context.state.editorTimeline;
    m_attached = true;
}

EditorChange EditorChangeObservers::flush()
{
    if (!m_attached)
        return {};
    for (int pass = 0; pass < kMaximumPasses; ++pass) {
        bool reacted = false;
        for (const Rule& rule : m_rules)
            reacted = rule.step() || reacted;
        if (!reacted)
            break;
    }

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
    if (now.canvasRatio != m_lastGroups->canvasRatio)
        changed |= EditorChange::look;
    if (now.panels != m_lastGroups->panels)
        changed |= EditorChange::panels;
    if (now.hover != m_lastGroups->hover)
        changed |= EditorChange::hover;
    *m_lastGroups = std::move(now);
    return changed;
}

void EditorChangeObservers::addRules()
{
    EditorViewState& s = m_context.state;
    const EditorSettings& settings = m_context.settings;
    follow<EditorBackgroundMode>(
        "background mode", [&s] { return s.look.backgroundMode; },
        [this](const EditorBackgroundMode& mode) {
            if (mode != EditorBackgroundMode::gradient)
                resetGradientHandles();
        });
    follow<std::tuple<QString, bool, bool, bool, bool>>(
        "preview preferences",
        [&settings] {
            return std::tuple(settings.editorPreviewQualityRawValue(),
                              settings.editorPreviewBackgroundBlurEnabled(),
                              settings.editorPreviewMotionEffectsEnabled(),
                              settings.editorPreviewSceneTransitionsEnabled(),
                              settings.editorPreviewTimelineWaveformsEnabled());
        },
        [this](const auto&) { call(m_hooks.handleEditorPerformanceSettingsChange); });
    follow<EditorGradientStyle>(
        "gradient style", [&s] { return s.backgroundPresets.selectedGradientStyle; },
        [this](const EditorGradientStyle&) { resetGradientHandles(); });
    follow<EditorCaptureSourceChoice>(
        "capture sources",
        [this] {
            return m_context.captureSources ? m_context.captureSources()
                                            : EditorCaptureSourceChoice{};
        },
        [this](const auto&) { call(m_hooks.handleTimelineQuickRecordingSourceStateChanged); });
    follow<double>(
        editor_rule::annotationLineWidth, [&s] { return s.inspector.annotationLineWidth; },
        [this](const double& width) { applyLineWidth(width); });
    follow<double>(
        "playback time", [&s] { return s.playbackTime; },
        [this, &s](const double&) {
            if (!s.playback.isPlaybackActive || s.playback.isScrubbingTimeline)
                call(m_hooks.synchronizeSceneTransitionVideoPlayer);
        });
    follow<bool>(
        "playing", [&s] { return s.playback.isPlaybackActive; },
        [this, &s](const bool& playing) {
            if (playing) {
                s.pointer.hoveredPreviewLayerTarget.reset();
                s.pointer.hoveredAnnotationID.reset();
            }
            call(m_hooks.synchronizeSceneTransitionVideoPlayer);
        });
    follow<bool>(
        "scrubbing", [&s] { return s.playback.isScrubbingTimeline; },
        [this](const bool&) { call(m_hooks.synchronizeSceneTransitionVideoPlayer); });
    addSelectionRules();
    follow<bool>(
        "generating captions", [&s] { return s.captionTasks.isGeneratingCaptions; },
        [this](const bool&) { call(m_hooks.runNextQueuedCaptionGenerationRequestIfNeeded); });
    follow<bool>(
        "cleaning audio", [&s] { return s.cleanupTasks.isCleaningAudio; },
        [this](const bool&) { call(m_hooks.runNextQueuedAudioCleanupRequestIfNeeded); });
    follow<std::optional<QUuid>>(
        "selected annotation", [&s] { return s.selection.selectedAnnotationID; },
        [this, &s](const auto&) {
            s.wordTimingDraft.isAnnotationWordTimingJSONEditorExpanded = false;
            s.wordTimingDraft.annotationWordTimingJSONDraft = QStringLiteral("[]");
            s.wordTimingDraft.annotationWordTimingJSONErrorMessage.reset();
            s.inspectorTabs.selectedAnnotationInspectorTab = AnnotationInspectorTab::style;
            call(m_hooks.syncSelectedTextColorPickerState);
        });
    auto updateWindow = [this, &s] {
        if (m_hooks.updateEditorWindowProjectFileURL)
            m_hooks.updateEditorWindowProjectFileURL(s.chrome.editorWindowNumber,
                                                     m_context.document.projectFileURL());
    };
    follow<std::optional<QUrl>>(
        "project file", [this] { return m_context.document.projectFileURL(); },
        [this, updateWindow](const auto&) {
            call(m_hooks.syncEditableProjectTitleWithFileURL);
            updateWindow();
        });
    follow<std::optional<int>>(
        "window number", [&s] { return s.chrome.editorWindowNumber; },
        [updateWindow](const auto&) { updateWindow(); });
    addPanelRules();
    follow<bool>(
        "title field focus", [this] { return m_context.document.isProjectTitleFieldFocused(); },
        [this](const bool& focused) {
            if (!focused && m_context.document.isEditingProjectTitle())
                call(m_hooks.finishProjectTitleEditing);
        });
}

void EditorChangeObservers::addSelectionRules()
{
    EditorViewState& s = m_context.state;
    follow<std::optional<QUuid>>(
        "selected screen clip", [&s] { return s.selection.selectedScreenClipID; },
        [this](const auto&) {
            fixScreenInspectorTab();
            clearCaptionMessages();
        });
    follow<std::optional<QUuid>>(
        "selected camera clip", [&s] { return s.selection.selectedCameraClipID; },
        [this](const auto&) {
            fixCameraInspectorTab();
            clearCaptionMessages();
        });
    follow<std::optional<QUuid>>(
        "selected audio clip", [&s] { return s.selection.selectedAudioClipID; },
        [this](const auto&) { clearCaptionMessages(); });
}

// The side panels open one at a time: opening one closes the others, whose closing rules run
// in the next pass.
void EditorChangeObservers::addPanelRules()
{
    EditorViewState& s = m_context.state;
    EditorWorkspaceState& w = m_context.workspace;
    follow<bool>(
        "code mode window", [&s] { return s.panels.isCodeModeWindowPresented; },
        [this, &w](const bool& presented) {
            if (presented) {
                call(m_hooks.refreshCodeModeDraftFromProject);
                return;
            }
            w.isCodeEditorFocused = false;
            w.isCodeModeSearchFieldFocused = false;
            w.isCodeModeReplaceFieldFocused = false;
        });
    follow<bool>(
        "media gallery drawer", [&s] { return s.panels.showMediaGalleryDrawer; },
        [this, &w](const bool& shown) {
            if (shown)
                call(m_hooks.reloadMediaGallery);
            else
                w.isMediaGalleryDropTargeted = false;
        });
    follow<bool>(
        "chat panel", [&s] { return s.panels.isProjectChatEnabled; },
        [this, &s, &w](const bool& open) {
            if (!open) {
                w.isProjectChatFieldFocused = false;
                return;
            }
            closePanel(s.panels.isEditorPerformanceSettingsEnabled);
            closePanel(s.panels.isProjectVersionsEnabled);
            closePanel(s.panels.isProjectPublishEnabled);
            auto focusChat = [this, &w] {
                if (w.isProjectChatFieldFocused)
                    return;
                w.isProjectChatFieldFocused = true;
                if (m_context.announce)
                    m_context.announce(EditorChange::panels);
            };
            if (m_hooks.postToNextTurn)
                m_hooks.postToNextTurn(focusChat);
            else
                focusChat();
        });
    follow<bool>(
        "publish panel", [&s] { return s.panels.isProjectPublishEnabled; },
        [this, &s, &w](const bool& open) {
            if (!open) {
                w.hasFocusedProjectPublishField = false;
                w.isProjectPublishPromptPresented = false;
                call(m_hooks.persistProjectPublishState);
                return;
            }
            closePanel(s.panels.isEditorPerformanceSettingsEnabled);
            closePanel(s.panels.isProjectVersionsEnabled);
            closePanel(s.panels.isProjectChatEnabled);
            w.rightSidebarWidth = std::max(w.rightSidebarWidth, 420.0);
            call(m_hooks.ensureProjectPublishDefaultsIfNeeded);
        });
    follow<bool>(
        "versions panel", [&s] { return s.panels.isProjectVersionsEnabled; },
        [this, &s](const bool& open) {
            if (!open) {
                call(m_hooks.discardProjectVersionPreviewIfNeeded);
                return;
            }
            closePanel(s.panels.isEditorPerformanceSettingsEnabled);
            closePanel(s.panels.isProjectChatEnabled);
            closePanel(s.panels.isProjectPublishEnabled);
            call(m_hooks.refreshProjectVersionEntries);
        });
    follow<bool>(
        "performance panel", [&s] { return s.panels.isEditorPerformanceSettingsEnabled; },
        [this, &s](const bool& open) {
            if (!open)
                return;
            closePanel(s.panels.isProjectChatEnabled);
            closePanel(s.panels.isProjectPublishEnabled);
            closePanel(s.panels.isProjectVersionsEnabled);
        });
}

void EditorChangeObservers::resetGradientHandles()
{
    m_context.state.backgroundPresets.selectedGradientColorHandle.reset();
    m_context.state.backgroundPresets.gradientDragHandle.reset();
}

void EditorChangeObservers::clearCaptionMessages()
{
    m_context.state.captionTasks.captionGenerationMessage.reset();
    m_context.state.captionTasks.captionGenerationErrorMessage.reset();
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
