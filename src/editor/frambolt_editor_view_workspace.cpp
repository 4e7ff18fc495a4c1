/*
 * Changes the editor's panel, sidebar, tool, hover and focus state, and tells listeners what
 * changed. Setters write to m_state, m_workspace or m_settings inside a ChangeScope. When the
 * outermost scope ends, endChange calls flushChanges, which runs the observers and emits one
 * signal per group they report. Code that emits stateChanged with no scope open reaches the same
 * flush through a connection. createChangeObservers must run before the first flush, because
 * flushChanges uses m_observers without a null test.
 */
#include "editor/frambolt_editor_view.h"

#include "editor/timeline/timeline_selection.h"
#include "project/timeline_queries.h"

#include <QTimer>

#include <algorithm>

namespace frambolt {

// Scopes nest, and the flush waits for the outermost one. With two open, the first call takes the
// depth from 2 to 1 and does nothing; the second takes it to 0 and flushes, so a command built
// from other commands is reported once.
void FramboltEditorView::endChange()
{
    if (--m_scopeDepth == 0)
        flushChanges();
}

// Needs m_document in place, since the context takes a reference to it here. The lambdas read
// m_segment, m_context and m_recording when they are called. The hooks are filled in before the
// observers are built from them.
void FramboltEditorView::createChangeObservers()
{
    EditorObserverContext context{m_state, m_workspace, m_settings, *m_document};
    context.currentEditorState = [this] { return m_segment->currentEditorState(); };
    context.captureSources = m_captureSources;
    context.selectedScreenClip = [this] { return m_context->selectedScreenClip(); };
    context.selectedCameraClip = [this]() -> std::optional<TimelineClip> {
        const auto& id = m_state.selection.selectedCameraClipID;
        // The first camera track is the one searched, so a selected ID that names no clip there
        // gives nullopt, just as having no selection does. The clip is returned as a copy, which
        // later timeline edits do not touch.
        const TimelineTrack* track = firstTrack(m_state.editorTimeline, TimelineTrackKind::camera);
        if (!id || !track)
            return std::nullopt;
        const auto found = std::ranges::find(track->clips, *id, &TimelineClip::id);
        return found == track->clips.end() ? std::nullopt : std::optional(*found);
    };
    // The audio probe is optional: with none installed, a URL counts as having no audio.
    context.mediaHasAudio = [this](const QUrl& url) {
        return m_services.media.hasAudioTrack && m_services.media.hasAudioTrack(url);
    };
    context.assignAnnotation = [this](const EditorAnnotation& annotation) {
        // The annotation is replaced whole, matched by its ID. An ID no longer in the list is
        // ignored, and then neither change call below runs.
        auto found = std::ranges::find(m_state.annotations, annotation.id, &EditorAnnotation::id);
        if (found == m_state.annotations.end())
            return;
        *found = annotation;
        m_segment->markAnnotationsChanged();
        editorStateDidChange();
    };
    m_observerHooks.syncEditableProjectTitleWithFileURL = [this] {
        m_document->syncEditableProjectTitleWithFileURL();
    };
    m_observerHooks.finishProjectTitleEditing = [this] {
        m_document->finishProjectTitleEditing(true);
    };
    // A task of its own: a stop it starts runs outside the observers' flush.
    m_observerHooks.handleTimelineQuickRecordingSourceStateChanged = [this] {
        QTimer::singleShot(
            0, this, [this] { m_recording->handleTimelineQuickRecordingSourceStateChanged(); });
    };
    m_observerHooks.reloadMediaGallery = [this] { mediaGalleryModel().reload(); };
    m_observerHooks.postToNextTurn = [this](std::function<void()> action) {
        // The zero timer runs the action from the event loop, after the current call has returned,
        // and drops it if the view is destroyed first. The scope gathers what the action changes
        // into one flush.
        QTimer::singleShot(0, this, [this, action] {
            ChangeScope scope(*this);
            action();
        });
    };
    m_observers = std::make_unique<EditorChangeObservers>(std::move(context), m_observerHooks);
    // Commands that do not open a scope of their own still reach the observers.
    connect(this, &FramboltEditorView::stateChanged, this, [this] {
        // With a scope open, the flush is left to endChange. Flushing here as well would report a
        // command that is still half done.
        if (m_scopeDepth == 0)
            flushChanges();
    });
}

void FramboltEditorView::flushChanges()
{
    // A change made by an observer during the flush can end a scope or emit stateChanged and so
    // come back here; the flag stops that recursion. While the observers are not attached, no
    // group signal is emitted.
    if (m_isFlushing || !m_observers->isAttached())
        return;
    m_isFlushing = true;
    const EditorChangeGroups groups = m_observers->flush();
    // Cleared before the signals go out, so a slot that changes state can start a flush of its
    // own. One flush may emit several signals, in the fixed order below.
    m_isFlushing = false;
    if (groups.timeline)
        emit timelineChanged();
    if (groups.selection)
        emit selectionChanged();
    if (groups.playhead)
        emit playheadChanged();
    if (groups.look)
        emit lookChanged();
    if (groups.panels)
        emit panelsChanged();
    if (groups.hover)
        emit hoverChanged();
}

bool FramboltEditorView::isPanelOpen(EditorSidePanel panel) const
{
    switch (panel) {
    case EditorSidePanel::chat: return m_state.panels.isProjectChatEnabled;
    case EditorSidePanel::versions: return m_state.versions.isProjectVersionsEnabled;
    case EditorSidePanel::performance: return m_state.panels.isEditorPerformanceSettingsEnabled;
    case EditorSidePanel::publish: return m_state.panels.isProjectPublishEnabled;
    }
    // Reached for a value outside the enumerators; such a panel counts as closed.
    return false;
}

// Flips one panel's flag and leaves the other three as they are, so panels are not made exclusive
// here. The versions flag is kept in m_state.versions, the rest in m_state.panels.
void FramboltEditorView::togglePanel(EditorSidePanel panel)
{
    ChangeScope scope(*this);
    switch (panel) {
    case EditorSidePanel::chat:
        m_state.panels.isProjectChatEnabled = !m_state.panels.isProjectChatEnabled;
        break;
    case EditorSidePanel::versions:
        m_state.versions.isProjectVersionsEnabled = !m_state.versions.isProjectVersionsEnabled;
        break;
    case EditorSidePanel::performance:
        m_state.panels.isEditorPerformanceSettingsEnabled =
            !m_state.panels.isEditorPerformanceSettingsEnabled;
        break;
    case EditorSidePanel::publish:
        m_state.panels.isProjectPublishEnabled = !m_state.panels.isProjectPublishEnabled;
        break;
    }
}

void FramboltEditorView::setMediaGalleryDrawerShown(bool shown)
{
    ChangeScope scope(*this);
    m_state.panels.showMediaGalleryDrawer = shown;
}

void FramboltEditorView::setMediaGalleryDropTargeted(bool targeted)
{
    // Repeated reports of the same value, as a drag moves about, stop here and emit nothing.
    if (m_workspace.isMediaGalleryDropTargeted == targeted)
        return;
    ChangeScope scope(*this);
    m_workspace.isMediaGalleryDropTargeted = targeted;
    emit stateChanged();
}

void FramboltEditorView::setCodeModeWindowPresented(bool presented)
{
    ChangeScope scope(*this);
    m_state.panels.isCodeModeWindowPresented = presented;
}

// Sets the flag that handleEscape tests and clears to close the preview.
void FramboltEditorView::setMediaGalleryPreviewShown(bool shown)
{
    ChangeScope scope(*this);
    m_workspace.hasMediaGalleryPreviewItem = shown;
}

void FramboltEditorView::setMediaGalleryOptimizationShown(bool shown)
{
    ChangeScope scope(*this);
    m_workspace.hasMediaGalleryOptimizationItem = shown;
}

// Ignored while an optimization is running, which setOptimizingMedia records.
// setMediaGalleryOptimizationShown has no such test, so calling it with false hides the item at
// any time.
void FramboltEditorView::dismissMediaGalleryOptimization()
{
    if (!m_workspace.isOptimizingMedia)
        setMediaGalleryOptimizationShown(false);
}

void FramboltEditorView::setOptimizingMedia(bool optimizing)
{
    ChangeScope scope(*this);
    m_workspace.isOptimizingMedia = optimizing;
}

void FramboltEditorView::setHover(HoverArea area, const QString& controlID, bool entered)
{
    ChangeScope scope(*this);
    // Bound by reference, so enter and leave act on the workspace's own group and not on a copy.
    HoverGroup& group = m_workspace.hoverGroup(area);
    if (entered)
        group.enter(controlID);
    else
        group.leave(controlID);
}

// Choosing a tool drops whatever the last one left unfinished, even when the same tool is chosen
// again. The selected elements are not cleared here, just the drag and text editing around them.
void FramboltEditorView::setActiveTool(EditorTool tool)
{
    ChangeScope scope(*this);
    m_state.tools.activeTool = tool;
    if (tool != EditorTool::select) { // a drawing tool shows no hover
        m_state.pointer.hoveredPreviewLayerTarget.reset();
        m_state.pointer.hoveredAnnotationID.reset();
    }
    // Drafts and drag points belong to the gesture in progress. Left in place, the new tool would
    // start with another tool's points.
    m_state.tools.draftPath.clear();
    m_state.tools.draftRectStart.reset();
    m_state.tools.draftRectEnd.reset();
    m_state.tools.draftRectLastPoint.reset();
    m_state.pointer.selectionDragStart.reset();
    m_state.pointer.selectionLastPoint.reset();
    m_state.pointer.selectionDragCurrent.reset();
    m_state.pointer.selectionOriginalGeometry.reset();
    m_state.pointer.selectionSmartGuides.clear();
    m_state.selection.isEditingSelectedText = false;
    m_state.selection.isAnnotationTextFieldFocused = false;
    m_state.selection.isHTMLAnnotationCodeFocused = false;
}

void FramboltEditorView::toggleLeftSidebarExpanded()
{
    ChangeScope scope(*this);
    const bool expanded = !m_settings.isLeftSidebarExpanded();
    m_settings.setLeftSidebarExpanded(expanded);
    // Closing the menu together with the sidebar means that toggleLeftSidebarLayersMenu, called
    // next, finds it closed and opens both.
    if (!expanded)
        m_state.chrome.isLeftSidebarLayersMenuExpanded = false;
}

void FramboltEditorView::toggleLeftSidebarLayersMenu()
{
    ChangeScope scope(*this);
    if (!m_settings.isLeftSidebarExpanded())
        m_settings.setLeftSidebarExpanded(true);
    m_state.chrome.isLeftSidebarLayersMenuExpanded =
        !m_state.chrome.isLeftSidebarLayersMenuExpanded;
}

void FramboltEditorView::setAnnotationLineWidth(double width)
{
    ChangeScope scope(*this);
    m_state.tools.annotationLineWidth = width;
}

void FramboltEditorView::setRightSidebarWidth(double width)
{
    ChangeScope scope(*this);
    m_workspace.rightSidebarWidth = width;
}

// Saves the width as the base for the drag on the change from not resizing to resizing. A second
// call with true in the middle of a drag keeps the first base.
void FramboltEditorView::setResizingRightSidebar(bool resizing)
{
    ChangeScope scope(*this);
    if (resizing && !m_workspace.isResizingRightSidebar)
        m_workspace.rightSidebarResizeStartWidth = m_workspace.rightSidebarWidth;
    m_workspace.isResizingRightSidebar = resizing;
}

void FramboltEditorView::resizeRightSidebar(double translationX)
{
    if (!m_workspace.isResizingRightSidebar)
        return;
    ChangeScope scope(*this);
    // translationX is the whole distance since the drag began, not the step since the last call.
    // From a start width of 300, calls with 10 and then 25 are both worked out from 300, so the
    // moves do not add up to 35.
    m_workspace.rightSidebarWidth =
        rightSidebarResizedWidth(m_workspace.rightSidebarResizeStartWidth, translationX);
}

void FramboltEditorView::setTimelineBarHeight(double height)
{
    ChangeScope scope(*this);
    m_workspace.timelineBarHeight = height;
}

// Unlike the right sidebar, no start width or height is saved here; setTimelineBarHeight takes the
// finished height from its caller.
void FramboltEditorView::setResizingTimelineBar(bool resizing)
{
    ChangeScope scope(*this);
    m_workspace.isResizingTimelineBar = resizing;
}

void FramboltEditorView::setShowExportOptions(bool shown)
{
    ChangeScope scope(*this);
    m_state.panels.showExportOptions = shown;
}

// All settings written by one callback share a single flush. The callback must not be empty, since
// calling an empty std::function throws.
void FramboltEditorView::changeStoredSettings(const std::function<void(EditorSettings&)>& change)
{
    ChangeScope scope(*this);
    change(m_settings);
}

void FramboltEditorView::setEditorWindowNumber(std::optional<int> number)
{
    ChangeScope scope(*this);
    m_state.livePreview.editorWindowNumber = number;
}

// One press undoes one thing: a title edit first, then the open preview, then the selection. With
// a title edit and a preview both open, the first press cancels the edit and leaves the preview
// for the next.
void FramboltEditorView::handleEscape()
{
    ChangeScope scope(*this);
    if (m_document->isEditingProjectTitle()) {
        m_document->cancelProjectTitleEditing();
        return;
    }
    if (m_workspace.hasMediaGalleryPreviewItem) {
        m_workspace.hasMediaGalleryPreviewItem = false;
        return;
    }
    frambolt::deselectAllEditorElements(*m_context);
}

void FramboltEditorView::selectLayer(const QUuid& screenClipID)
{
    // Holds the selection and the scroll together, so listeners hear of them in one flush.
    ChangeScope scope(*this);
    selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{screenClipID}), true);
    m_timeline->scrollTimelineToScreenClip(screenClipID);
}

// Sets the flag of the named field alone. When focus moves between fields, the caller has to
// report both the loss and the gain.
void FramboltEditorView::setCodeModeFieldFocused(CodeModeField field, bool focused)
{
    ChangeScope scope(*this);
    switch (field) {
    case CodeModeField::editor: m_workspace.isCodeEditorFocused = focused; break;
    case CodeModeField::searchField: m_workspace.isCodeModeSearchFieldFocused = focused; break;
    case CodeModeField::replaceField: m_workspace.isCodeModeReplaceFieldFocused = focused; break;
    }
    emit stateChanged();
}

EditorBinding<double> FramboltEditorView::mediaGalleryPreviewScrubberBinding()
{
    // Asked again on each read and write, so the binding follows a duration function installed or
    // replaced later. With none installed the duration is 0. The binding keeps a pointer to this
    // view and must not outlive it.
    const auto duration = [this] {
        return m_mediaGalleryPreviewResolvedDuration ? m_mediaGalleryPreviewResolvedDuration()
                                                     : 0.0;
    };
    return {[this, duration] {
                return mediaGalleryPreviewScrubberValue(m_mediaGalleryPreviewTransport, duration());
            },
            [this, duration](double value) {
                ChangeScope scope(*this);
                setMediaGalleryPreviewScrubberValue(m_mediaGalleryPreviewTransport, duration(),
                                                    value);
                emit stateChanged();
            }};
}

// Passing an empty function brings the scrubber's duration back to 0. No scope is opened and no
// signal sent; the binding sees the new function the next time it is used.
void FramboltEditorView::setMediaGalleryPreviewResolvedDuration(std::function<double()> duration)
{
    m_mediaGalleryPreviewResolvedDuration = std::move(duration);
}

// The tab lives in the settings as a raw value and is converted on each read. selectZoomCueMarker
// writes the same setting, so selecting a marker moves this binding to the zoom tab.
EditorBinding<ScreenLayerInspectorTab> FramboltEditorView::selectedScreenInspectorTabBinding()
{
    return {[this] {
                return screenInspectorTabFromRawValue(
                    m_settings.selectedScreenInspectorTabRawValue());
            },
            [this](ScreenLayerInspectorTab tab) {
                ChangeScope scope(*this);
                m_settings.setSelectedScreenInspectorTabRawValue(rawValue(tab));
                emit stateChanged();
            }};
}

} // namespace frambolt
