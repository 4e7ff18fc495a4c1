/*
 * Keeps a list of rules that turn announced kinds of editor change into follow-up writes and hook
 * calls. The constructor fills the list, attach() records the present values without reacting, and
 * from then on flush() walks the list in passes. A rule writes straight to the state it shares
 * with the editor, and what it announces through the context is expected back through
 * noteAnnounced(), which feeds the next pass. The small setters near the end announce only when
 * they really alter something, and that is what lets the passes run dry.
 */
#include "editor/editor_change_observers.h"

#include "editor/editor_settings.h"
#include "editor/document/project_document_controller.h"
#include "editor/model/editor_log.h"
#include "editor/model/screen/screen_layer_rules.h"
#include "core/main_thread_check.h"

#include <QStringList>

#include <algorithm>
#include <memory>
#include <tuple>

namespace frambolt {

namespace {

// Rules that close panels or reset tabs feed further passes; this bounds a cycle of rules that
// would otherwise never settle.
constexpr int kMaximumPasses = 8;

// Gives the names in table order, whatever order the kinds were combined in: look | timeline
// yields "timeline, look", and no kinds yield an empty string. A kind without an entry in the
// table would be left out of the log line.
QString kindNames(EditorChange kinds)
{
    static const std::pair<EditorChange::Kind, const char*> kNames[] = {
        {EditorChange::timeline, "timeline"}, {EditorChange::selection, "selection"},
        {EditorChange::time, "time"},         {EditorChange::playhead, "playhead"},
        {EditorChange::look, "look"},         {EditorChange::panels, "panels"},
        {EditorChange::hover, "hover"},       {EditorChange::other, "other"},
    };
    QStringList names;
    for (const auto& [kind, name] : kNames) {
        if (kinds.has(kind))
            names << QLatin1String(name);
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

double textFontSizeForLineWidth(double lineWidth)
{
    // The floor of 13 holds for widths up to 5: a width of 4 gives 10.4 and so 13, while 10 gives
    // 26.
    return std::max(lineWidth * 2.6, 13.0);
}

void applyLineWidthToAnnotation(EditorAnnotation& annotation, double lineWidth)
{
    // The size is filled in only once. A text annotation sized 26 at width 10 keeps 26 when the
    // width later becomes 20, because by then it has a font size.
    annotation.lineWidth = lineWidth;
    if (annotation.tool == EditorTool::text && !annotation.fontSize)
        annotation.fontSize = textFontSizeForLineWidth(lineWidth);
}

// One rule: it runs when one of its kinds was announced; `step` reacts (true then) and
// `rebase` takes the present value of what it derives as the one last seen.
struct EditorChangeObservers::Rule {
    // The pointer is kept, not the text, so a name has to outlive the rule; the rules here pass
    // string literals and a constant.
    const char* name;
    EditorChange kinds;
    std::function<void()> rebase;
    std::function<bool()> step;
};

template <typename T>
void EditorChangeObservers::onChange(const char* name, EditorChange kinds, std::function<T()> read,
                                     std::function<void(const T&)> react)
{
    // Both closures must work on one remembered value, and std::function copies what it holds, so
    // the value lives behind a shared pointer. With a plain captured copy, rebase would update a
    // value that step never looks at. It starts as a default T, which is why attach() has to run
    // before the first step.
    auto last = std::make_shared<T>();
    m_rules.push_back(Rule{name, kinds, [read, last] { *last = read(); },
                           [this, name, read, react, last] {
                               // The value is read when the rule's turn comes, not when the change
                               // was announced, so writes made by earlier rules of the same pass
                               // are already in it.
                               T now = read();
                               // The new value is stored before the reaction runs. If the reaction
                               // changes the same value again, the next pass compares against what
                               // was reacted to here and notices the difference.
                               if (now == *last)
                                   return false;
                               *last = now;
                               if (m_hooks.reactionRan)
                                   m_hooks.reactionRan(name);
                               react(now);
                               return true;
                           }});
}

void EditorChangeObservers::on(const char* name, EditorChange kinds, std::function<void()> react)
{
    // There is no value to remember, so rebase is empty and step reports a reaction on every run.
    // If such a reaction announced its own kind each time, it would use up all the passes.
    m_rules.push_back(Rule{name, kinds, [] {},
                           [this, name, react] {
                               if (m_hooks.reactionRan)
                                   m_hooks.reactionRan(name);
                               react();
                               return true;
                           }});
}

EditorChangeObservers::EditorChangeObservers(EditorObserverContext context,
                                             EditorObserverHooks& hooks)
    : m_context(std::move(context)), m_hooks(hooks)
{
    // The rules capture this object and references into the state, workspace and settings behind
    // the context, so those must outlive it, as must the hooks. Hooks are looked up at the time of
    // the call and can therefore be set after construction.
    addRules();
}

// Defined here because Rule is complete only in this file, and destroying the vector of rules
// needs the complete type.
EditorChangeObservers::~EditorChangeObservers() = default;

void EditorChangeObservers::attach()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Start-up values become the baseline, so restoring a project with an open panel, for example,
    // does not count as opening it. Attaching again would take over in the same way whatever
    // changed since the last flush.
    for (const Rule& rule : m_rules)
        rule.rebase();
    m_attached = true;
}

void EditorChangeObservers::noteAnnounced(EditorChange kinds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_announcedInPass |= kinds;
}

// Example: the publish panel opens while the chat is open. In the first pass the chat rule sees no
// change, then the publish rule closes the chat and announces panels. In the second pass the chat
// rule sees its flag go false and drops the field focus. If that announced panels again, a third
// pass finds nothing changed and the loop ends.
void EditorChangeObservers::flush(EditorChange announced)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_attached)
        return;
    EditorChange kinds = announced;
    QStringList reacted;
    for (int pass = 0; pass < kMaximumPasses && kinds.any(); ++pass) {
        // Cleared before the rules run, so it gathers only what this pass announces. The names are
        // cleared with it, which leaves the report with the rules of the last pass alone.
        m_announcedInPass = {};
        reacted.clear();
        // List order matters. A rule further down sees a write of this pass at once if its kinds
        // are among those being run; a rule already passed sees it only in the next pass, and only
        // if the write was announced.
        for (const Rule& rule : m_rules) {
            if (kinds.has(rule.kinds) && rule.step())
                reacted << QLatin1String(rule.name);
        }
        kinds = m_announcedInPass;
    }
    // Kinds left over at the bound are dropped here rather than carried into the next flush.
    m_announcedInPass = {};
    if (kinds.any())
        reportUnsettledRules(reacted, kinds);
}

void EditorChangeObservers::reportUnsettledRules(const QStringList& reacted, EditorChange kinds)
{
    // A cycle that never settles comes back with every change: each one is told once.
    const QString line =
        QStringLiteral("Editor rules still changing after %1 passes: %2 (announcing %3)")
            .arg(kMaximumPasses)
            .arg(reacted.isEmpty() ? QStringLiteral("no rule") : reacted.join(QStringLiteral(", ")),
                 kindNames(kinds));
    // The finished text is the key, so the same rules with the same kinds are logged once, while a
    // different combination gets a line of its own.
    if (m_reportedUnsettled.contains(line))
        return;
    m_reportedUnsettled.insert(line);
    qCWarning(lcEditor).noquote() << line;
}

void EditorChangeObservers::announce(EditorChange kinds)
{
    if (m_context.announce)
        m_context.announce(kinds);
}

void EditorChangeObservers::addRules()
{
    // The lambdas below capture this local reference by reference, which binds them to the state
    // object itself, so they stay valid after the function returns.
    EditorViewState& s = m_context.state;
    const EditorSettings& settings = m_context.settings;
    onChange<EditorBackgroundMode>(
        "background mode", EditorChange::look, [&s] { return s.look.backgroundMode; },
        [this](const EditorBackgroundMode& mode) {
            if (mode != EditorBackgroundMode::gradient)
                resetGradientHandles();
        });
    // Comparing the five preferences as one tuple makes a command that changes several of them
    // cause a single reaction.
    onChange<std::tuple<QString, bool, bool, bool, bool>>(
        "preview preferences", EditorChange::panels,
        [&settings] {
            return std::tuple(settings.preview().editorPreviewQualityRawValue(),
                              settings.preview().editorPreviewBackgroundBlurEnabled(),
                              settings.preview().editorPreviewMotionEffectsEnabled(),
                              settings.preview().editorPreviewSceneTransitionsEnabled(),
                              settings.preview().editorPreviewTimelineWaveformsEnabled());
        },
        [this](const auto&) { call(m_hooks.handleEditorPerformanceSettingsChange); });
    onChange<EditorGradientStyle>(
        "gradient style", EditorChange::look,
        [&s] { return s.backgroundPresets.selectedGradientStyle; },
        [this](const EditorGradientStyle&) { resetGradientHandles(); });
    // Without a captureSources callback each read gives the same default choice, so the rule never
    // reacts.
    onChange<EditorCaptureSourceChoice>(
        "capture sources", EditorChange::other,
        [this] {
            return m_context.captureSources ? m_context.captureSources()
                                            : EditorCaptureSourceChoice{};
        },
        [this](const auto&) { call(m_hooks.handleTimelineQuickRecordingSourceStateChanged); });
    onChange<double>(
        editor_rule::annotationLineWidth, EditorChange::look,
        [&s] { return s.inspector.annotationLineWidth; },
        [this](const double& width) { applyLineWidth(width); });
    // The time is announced only when it moved.
    on("playback time", EditorChange::time, [this, &s] {
        if (!s.playback.isPlaybackActive || s.playback.isScrubbingTimeline)
            call(m_hooks.synchronizeSceneTransitionVideoPlayer);
    });
    // The order of these calls is the order in which the rules run within a pass.
    addPlaybackRules();
    addSelectionRules();
    // Reacts when generation starts as well as when it ends, so the hook has to decide for itself
    // whether a queued request may run. The audio clean-up rule below works the same way.
    onChange<bool>(
        "generating captions", EditorChange::other,
        [&s] { return s.captionTasks.isGeneratingCaptions; },
        [this](const bool&) { call(m_hooks.runNextQueuedCaptionGenerationRequestIfNeeded); });
    onChange<bool>(
        "cleaning audio", EditorChange::other, [&s] { return s.cleanupTasks.isCleaningAudio; },
        [this](const bool&) { call(m_hooks.runNextQueuedAudioCleanupRequestIfNeeded); });
    addProjectRules();
    addPanelRules();
}

void EditorChangeObservers::addPlaybackRules()
{
    EditorViewState& s = m_context.state;
    onChange<bool>(
        "playing", EditorChange::playhead, [&s] { return s.playback.isPlaybackActive; },
        [this, &s](const bool& playing) {
            if (playing) {
                // Hover targets are dropped when playing starts. The kind is announced only if one
                // was set, which spares a needless pass.
                auto& pointer = s.pointer;
                if (pointer.hoveredPreviewLayerTarget || pointer.hoveredAnnotationID)
                    announce(EditorChange::hover);
                pointer.hoveredPreviewLayerTarget.reset();
                pointer.hoveredAnnotationID.reset();
            }
            call(m_hooks.synchronizeSceneTransitionVideoPlayer);
        });
    onChange<bool>(
        "scrubbing", EditorChange::playhead, [&s] { return s.playback.isScrubbingTimeline; },
        [this](const bool&) { call(m_hooks.synchronizeSceneTransitionVideoPlayer); });
}

void EditorChangeObservers::addSelectionRules()
{
    EditorViewState& s = m_context.state;
    // An empty selection is a value like any other here, so deselecting a clip also fixes the tab
    // and clears the messages.
    onChange<std::optional<QUuid>>(
        "selected screen clip", EditorChange::selection,
        [&s] { return s.selection.selectedScreenClipID; },
        [this](const auto&) {
            fixScreenInspectorTab();
            clearCaptionMessages();
        });
    onChange<std::optional<QUuid>>(
        "selected camera clip", EditorChange::selection,
        [&s] { return s.selection.selectedCameraClipID; },
        [this](const auto&) {
            fixCameraInspectorTab();
            clearCaptionMessages();
        });
    onChange<std::optional<QUuid>>(
        "selected audio clip", EditorChange::selection,
        [&s] { return s.selection.selectedAudioClipID; },
        [this](const auto&) { clearCaptionMessages(); });
    onChange<std::optional<QUuid>>(
        "selected annotation", EditorChange::selection,
        [&s] { return s.selection.selectedAnnotationID; },
        [this, &s](const auto&) {
            WordTimingDraftState& draft = s.wordTimingDraft;
            const QString emptyDraft = QStringLiteral("[]");
            // Any one of the three being away from its resting state is enough to reset them all;
            // otherwise nothing is written or announced.
            if (draft.isAnnotationWordTimingJSONEditorExpanded ||
                draft.annotationWordTimingJSONDraft != emptyDraft ||
                draft.annotationWordTimingJSONErrorMessage) {
                draft.isAnnotationWordTimingJSONEditorExpanded = false;
                draft.annotationWordTimingJSONDraft = emptyDraft;
                draft.annotationWordTimingJSONErrorMessage.reset();
                announce(EditorChange::other);
            }
            setAnnotationInspectorTab(AnnotationInspectorTab::style);
            call(m_hooks.syncSelectedTextColorPickerState);
        });
}

// The project file, the window's number and the title field, all shown in the top bar.
void EditorChangeObservers::addProjectRules()
{
    EditorViewState& s = m_context.state;
    // Captured by value in both rules below, since it must survive this function. If the file and
    // the window number change in one flush, both rules react and the hook gets the same pair
    // twice.
    auto updateWindow = [this, &s] {
        if (m_hooks.updateEditorWindowProjectFileURL)
            m_hooks.updateEditorWindowProjectFileURL(s.chrome.editorWindowNumber,
                                                     m_context.document.projectFileURL());
    };
    onChange<std::optional<QUrl>>(
        "project file", EditorChange::panels,
        [this] { return m_context.document.projectFileURL(); },
        [this, updateWindow](const auto&) {
            call(m_hooks.syncEditableProjectTitleWithFileURL);
            updateWindow();
        });
    onChange<std::optional<int>>(
        "window number", EditorChange::panels, [&s] { return s.chrome.editorWindowNumber; },
        [updateWindow](const auto&) { updateWindow(); });
    onChange<bool>(
        "title field focus", EditorChange::panels,
        [this] { return m_context.document.titleField().isFieldFocused; },
        [this](const bool& focused) {
            // Gaining focus does nothing, and losing it finishes the edit only if one is still
            // under way, so an edit already ended by other means is not finished again.
            if (!focused && m_context.document.titleField().isEditing)
                call(m_hooks.finishProjectTitleEditing);
        });
}

// The side panels open one at a time: opening one closes the others, whose closing rules run
// in the next pass.
void EditorChangeObservers::addPanelRules()
{
    EditorViewState& s = m_context.state;
    EditorWorkspaceState& w = m_context.workspace;
    onChange<bool>(
        "code mode window", EditorChange::panels,
        [&s] { return s.panels.isCodeModeWindowPresented; },
        [this, &w](const bool& presented) {
            if (presented) {
                call(m_hooks.refreshCodeModeDraftFromProject);
                return;
            }
            setWorkspaceFlag(w.isCodeEditorFocused, false);
            setWorkspaceFlag(w.isCodeModeSearchFieldFocused, false);
            setWorkspaceFlag(w.isCodeModeReplaceFieldFocused, false);
        });
    onChange<bool>(
        "media gallery drawer", EditorChange::panels,
        [&s] { return s.panels.showMediaGalleryDrawer; },
        [this, &w](const bool& shown) {
            if (shown)
                call(m_hooks.reloadMediaGallery);
            else
                setWorkspaceFlag(w.isMediaGalleryDropTargeted, false);
        });
    // Chat, publish, versions and performance each close the other three on opening. If one
    // command opens chat and publish together from closed, the chat rule runs first and closes
    // publish, whose rule then reads false, equal to its last value, and does not react: the panel
    // listed first wins.
    onChange<bool>(
        "chat panel", EditorChange::panels, [&s] { return s.panels.isProjectChatEnabled; },
        [this, &s, &w](const bool& open) {
            if (!open) {
                setWorkspaceFlag(w.isProjectChatFieldFocused, false);
                return;
            }
            closePanel(s.panels.isEditorPerformanceSettingsEnabled);
            closePanel(s.panels.isProjectVersionsEnabled);
            closePanel(s.panels.isProjectPublishEnabled);
            auto focusChat = [this, &w] { setWorkspaceFlag(w.isProjectChatFieldFocused, true); };
            // With no way to post, the focus is set at once, inside the running pass, and its
            // announcement leads to another pass.
            if (m_hooks.postToNextTurn)
                m_hooks.postToNextTurn(focusChat);
            else
                focusChat();
        });
    onChange<bool>(
        "publish panel", EditorChange::panels, [&s] { return s.panels.isProjectPublishEnabled; },
        [this, &s, &w](const bool& open) {
            if (!open) {
                setWorkspaceFlag(w.hasFocusedProjectPublishField, false);
                setWorkspaceFlag(w.isProjectPublishPromptPresented, false);
                call(m_hooks.persistProjectPublishState);
                return;
            }
            closePanel(s.panels.isEditorPerformanceSettingsEnabled);
            closePanel(s.panels.isProjectVersionsEnabled);
            closePanel(s.panels.isProjectChatEnabled);
            // Only a narrower sidebar is widened: 360 becomes 420 and 500 stays. The width is not
            // a flag, so the change is announced by hand.
            if (w.rightSidebarWidth < 420.0) {
                w.rightSidebarWidth = 420.0;
                announce(EditorChange::panels);
            }
            call(m_hooks.ensureProjectPublishDefaultsIfNeeded);
        });
    onChange<bool>(
        "versions panel", EditorChange::panels, [&s] { return s.panels.isProjectVersionsEnabled; },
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
    onChange<bool>(
        "performance panel", EditorChange::panels,
        [&s] { return s.panels.isEditorPerformanceSettingsEnabled; },
        [this, &s](const bool& open) {
            if (!open)
                return;
            closePanel(s.panels.isProjectChatEnabled);
            closePanel(s.panels.isProjectPublishEnabled);
            closePanel(s.panels.isProjectVersionsEnabled);
        });
}

void EditorChangeObservers::setWorkspaceFlag(bool& flag, bool value)
{
    // Returning early on an equal value keeps the panel rules from announcing forever: closing a
    // panel that is already closed starts no further pass.
    if (flag == value)
        return;
    flag = value;
    announce(EditorChange::panels);
}

void EditorChangeObservers::setAnnotationInspectorTab(AnnotationInspectorTab tab)
{
    AnnotationInspectorTab& selected = m_context.state.inspectorTabs.selectedAnnotationInspectorTab;
    if (selected == tab)
        return;
    selected = tab;
    announce(EditorChange::panels);
}

void EditorChangeObservers::resetGradientHandles()
{
    BackgroundPresetState& presets = m_context.state.backgroundPresets;
    // With neither handle set there is nothing to announce. This also ends the chain, as the rules
    // that call this are themselves run by the look kind announced below.
    if (!presets.selectedGradientColorHandle && !presets.gradientDragHandle)
        return;
    presets.selectedGradientColorHandle.reset();
    presets.gradientDragHandle.reset();
    announce(EditorChange::look);
}

void EditorChangeObservers::clearCaptionMessages()
{
    CaptionTaskState& tasks = m_context.state.captionTasks;
    if (!tasks.captionGenerationMessage && !tasks.captionGenerationErrorMessage)
        return;
    tasks.captionGenerationMessage.reset();
    tasks.captionGenerationErrorMessage.reset();
    announce(EditorChange::other);
}

void EditorChangeObservers::fixScreenInspectorTab()
{
    const auto clip = m_context.selectedScreenClip ? m_context.selectedScreenClip() : std::nullopt;
    // With no clip, or no way to ask about its media, the clip counts as silent and the tabs are
    // those offered without audio.
    const std::vector<ScreenLayerInspectorTab> offered = availableScreenInspectorTabs(
        clip && m_context.mediaHasAudio && m_context.mediaHasAudio(clip->sourceURL));
    const QString stored = m_context.settings.selectedScreenInspectorTabRawValue();
    // A stored value that names no known tab is read as layout. The setting is written only when
    // the resulting tab is not among those offered.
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
    // Without a selected camera clip the tab is left alone, so deselecting does not lose the
    // user's choice.
    if (!clip)
        return;
    const bool hasAudio = m_context.mediaHasAudio && m_context.mediaHasAudio(clip->sourceURL);
    CameraLayerInspectorTab& tab = m_context.state.inspectorTabs.selectedCameraInspectorTab;
    // Only the audio tab depends on the clip; the other tabs are kept when the selection moves to
    // another camera clip.
    if (tab == CameraLayerInspectorTab::audio && !hasAudio) {
        tab = CameraLayerInspectorTab::layout;
        announce(EditorChange::panels);
    }
}

void EditorChangeObservers::applyLineWidth(double width)
{
    const auto& id = m_context.state.selection.selectedAnnotationID;
    if (!id || !m_context.assignAnnotation)
        return;
    const auto& annotations = m_context.state.annotations;
    const auto found = std::ranges::find(annotations, *id, &EditorAnnotation::id);
    // The selected ID may name an annotation that is no longer in the list, in which case the
    // width is not applied to anything.
    if (found == annotations.end())
        return;
    // The change is made on a copy and handed over whole, so the live annotation is replaced
    // through the callback and not edited in place.
    EditorAnnotation annotation = *found;
    applyLineWidthToAnnotation(annotation, width);
    m_context.assignAnnotation(annotation);
}

} // namespace frambolt
