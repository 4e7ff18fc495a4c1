// FramboltEditorView: copying, cutting and pasting layers through the clipboard.

#include "editor/frambolt_editor_view.h"

#include "editor/caption_retiming.h"
#include "editor/editor_layer_copy.h"
#include "editor/editor_layer_paste.h"
#include "editor/layer_deletion.h"
#include "editor/screen_track_commit.h"
#include "editor/timeline_owned_annotations.h"
#include "editor/timeline_selection.h"
#include "project/timeline_queries.h"

namespace frambolt {

namespace {

constexpr double kClipboardToastSeconds = 1.6;

} // namespace

// Creates the system clipboard on first use and keeps it. A clipboard given to setLayerClipboard
// beforehand is used instead.
LayerClipboard& FramboltEditorView::layerClipboard()
{
    if (!m_layerClipboard)
        m_layerClipboard = std::make_shared<SystemLayerClipboard>();
    return *m_layerClipboard;
}

void FramboltEditorView::setLayerClipboard(std::shared_ptr<LayerClipboard> clipboard)
{
    // Passing null drops the current clipboard; the next call of layerClipboard() then creates a
    // system one.
    m_layerClipboard = std::move(clipboard);
}

void FramboltEditorView::setLayerClipboardToast(
    std::function<void(const QString& message, double seconds)> toast)
{
    m_layerClipboardToast = std::move(toast);
}

// False means either that the payload could not be encoded or that the clipboard did not take it.
// The copy methods below remove a layer only after this has returned true, so a cut that fails to
// copy loses nothing.
bool FramboltEditorView::writeLayerPasteboardPayload(const EditorLayerPasteboardPayload& payload)
{
    const auto encoded = encodeEditorLayerPayload(payload);
    return encoded && layerClipboard().write(*encoded);
}

bool FramboltEditorView::copySelectedZoomKeyframeToPasteboard(bool cut)
{
    const ChangeScope scope(*this);
    const auto payload = zoomKeyframeCopyPayload(*m_context);
    if (!payload || !writeLayerPasteboardPayload(*payload))
        return false;
    if (cut)
        removeSelectedZoomKeyframe();
    return true;
}

bool FramboltEditorView::copyScreenClipToPasteboard(const QUuid& clipID, bool cut)
{
    const ChangeScope scope(*this);
    const auto payload = screenClipCopyPayload(*m_context, clipID);
    if (!payload || !writeLayerPasteboardPayload(*payload))
        return false;
    // The result of this method tells of the copy alone: it is true even when the clip stays in
    // the timeline.
    if (cut)
        removeScreenClip(clipID, false); // the last layer stays, with its toast
    return true;
}

// The clip has to be the caller's own copy and not a reference into the timeline, because its id
// is still read after the clip has been removed.
bool FramboltEditorView::copyCameraClipToPasteboard(const TimelineClip& clip, bool cut)
{
    const ChangeScope scope(*this);
    if (!writeLayerPasteboardPayload(cameraClipCopyPayload(*m_context, clip)))
        return false;
    if (cut && removeTimelineClip(*m_context, TimelineTrackKind::camera, clip.id)) {
        // The selection is cleared only if it names the clip just cut; another selected camera
        // clip stays selected.
        if (m_state.selection.selectedCameraClipID == clip.id)
            m_state.selection.selectedCameraClipID.reset();
        timelineEditDidChange();
    }
    return true;
}

bool FramboltEditorView::copyAudioClipToPasteboard(const QUuid& clipID, bool cut)
{
    const ChangeScope scope(*this);
    const auto payload = audioClipCopyPayload(*m_context, clipID);
    if (!payload || !writeLayerPasteboardPayload(*payload))
        return false;
    if (cut && removeTimelineClip(*m_context, TimelineTrackKind::audio, clipID)) {
        if (m_state.selection.selectedAudioClipID == clipID)
            m_state.selection.selectedAudioClipID.reset();
        // The captions made from this clip go with it, and only once the clip itself is gone. The
        // save chain runs after both steps, so what it saves holds neither the clip nor its
        // captions.
        removeCaptionAnnotationsForCutAudioClip(*m_context, clipID);
        m_context->runSaveChain();
        timelineEditDidChange();
    }
    return true;
}

bool FramboltEditorView::copyAnnotationToPasteboard(const TimelineOwnedAnnotation& item, bool cut)
{
    const ChangeScope scope(*this);
    const auto payload = annotationCopyPayload(*m_context, item);
    if (!payload || !writeLayerPasteboardPayload(*payload))
        return false;
    if (cut)
        removeAnnotationTimelineLayer(item.id());
    return true;
}

// Picks one layer by a fixed precedence: a selected zoom keyframe, then the screen, camera and
// audio clips, then the annotation. The playhead is consulted only when none of these applies.
bool FramboltEditorView::copyFocusedLayerToPasteboard(bool cut)
{
    const ChangeScope scope(*this);
    const EditorSelection& selection = m_state.selection;
    // The keyframe wins over its screen clip, but only while its id is still found. A stale
    // keyframe id falls through and the clip itself is copied.
    if (selection.selectedScreenClipID &&
        m_state.zoom.zoomKeyframeIndex(m_state.zoom.selectedKeyframeID()))
        return copySelectedZoomKeyframeToPasteboard(cut);
    if (const auto screen = m_context->selectedScreenClip())
        return copyScreenClipToPasteboard(screen->id, cut);
    if (selection.selectedCameraClipID) {
        const TimelineTrack* track = firstTrack(m_state.editorTimeline, TimelineTrackKind::camera);
        // A camera id that no longer matches a clip falls through to the audio and annotation
        // checks, and ends at the guard below them if those find nothing either.
        if (const TimelineClip* clip =
                track ? findClip(track->clips, *selection.selectedCameraClipID) : nullptr)
            return copyCameraClipToPasteboard(TimelineClip(*clip), cut);
    }
    if (const auto audio = m_context->selectedAudioClip())
        return copyAudioClipToPasteboard(audio->id, cut);
    if (selection.selectedAnnotationID) {
        if (const auto item = timelineOwnedAnnotation(*m_context, *selection.selectedAnnotationID))
            return copyAnnotationToPasteboard(*item, cut);
    }
    // A selection whose item is gone copies nothing.
    if (selection.selectedCameraClipID || selection.selectedAudioClipID ||
        selection.selectedAnnotationID)
        return false;
    // With nothing selected: the screen clip under the playhead.
    const std::vector<TimelineClip> clips = editorScreenClips(m_state.editorTimeline);
    // Points into the local clips vector, which therefore has to live until the copy is done. It
    // is null when no screen clip lies within the tolerance of the playhead, and the method then
    // returns false.
    const TimelineClip* atPlayhead =
        timelineClipAt(m_state.playbackTime, clips, kPlayheadLookupTolerance);
    return atPlayhead && copyScreenClipToPasteboard(atPlayhead->id, cut);
}

// Tries the clipboard's layer payload first and pasteMedia second, and returns whether either of
// them pasted something.
bool FramboltEditorView::pasteFocusedLayerFromPasteboard(const std::function<bool()>& pasteMedia)
{
    const ChangeScope scope(*this);
    const LayerClipboardContent content = layerClipboard().read();
    // Starts as a refusal, which stands when the clipboard holds neither layer data nor text.
    // Layer data takes precedence: if it is present but cannot be decoded, the text is not tried.
    std::expected<EditorLayerPasteboardPayload, EditorLayerPayloadRefusal> payload =
        std::unexpected(EditorLayerPayloadRefusal{});
    if (content.layerData)
        payload = decodeEditorLayerPayload(*content.layerData);
    else if (content.text)
        payload = decodeEditorLayerPayloadText(*content.text);

    bool pasted = false;
    if (payload) {
        // Stores the look being edited in its screen clip before a paste can change the timeline
        // or the selection.
        m_context->flushCurrentEditorStateToOwnedScreenClipIfNeeded();
        switch (payload->kind) {
        case EditorLayerPasteboardKind::screen: pasted = pasteScreenLayer(*payload); break;
        case EditorLayerPasteboardKind::camera: pasted = pasteCameraLayer(*payload); break;
        case EditorLayerPasteboardKind::audio: pasted = pasteAudioLayer(*payload); break;
        case EditorLayerPasteboardKind::annotation: pasted = pasteAnnotationLayer(*payload); break;
        case EditorLayerPasteboardKind::zoomKeyframe: pasted = pasteZoomKeyframe(*payload); break;
        }
    }
    // The fallback also runs when a layer payload was decoded but could not be placed.
    if (!pasted && pasteMedia)
        pasted = pasteMedia();
    // error() may be read only while payload holds no value, hence the !payload test. A decoded
    // payload that failed to paste therefore gives no message here.
    if (!pasted && !payload && m_layerClipboardToast) {
        const QString message = payload.error().message();
        if (!message.isEmpty())
            m_layerClipboardToast(message, kClipboardToastSeconds);
    }
    return pasted;
}

bool FramboltEditorView::pasteScreenLayer(const EditorLayerPasteboardPayload& payload)
{
    const ChangeScope scope(*this);
    // The namespace is spelled out because the member of the same name would hide the free
    // function. The free function edits the timeline and the member adds the change notice; the
    // camera, audio and annotation versions below work alike.
    if (!frambolt::pasteScreenLayer(*m_context, payload))
        return false;
    timelineEditDidChange();
    return true;
}

bool FramboltEditorView::pasteCameraLayer(const EditorLayerPasteboardPayload& payload)
{
    const ChangeScope scope(*this);
    if (!frambolt::pasteCameraLayer(*m_context, payload))
        return false;
    timelineEditDidChange();
    return true;
}

bool FramboltEditorView::pasteAudioLayer(const EditorLayerPasteboardPayload& payload)
{
    const ChangeScope scope(*this);
    if (!frambolt::pasteAudioLayer(*m_context, payload))
        return false;
    timelineEditDidChange();
    return true;
}

bool FramboltEditorView::pasteAnnotationLayer(const EditorLayerPasteboardPayload& payload)
{
    const ChangeScope scope(*this);
    if (!frambolt::pasteAnnotationLayer(*m_context, payload))
        return false;
    timelineEditDidChange();
    return true;
}

bool FramboltEditorView::pasteZoomKeyframe(const EditorLayerPasteboardPayload& payload)
{
    const ChangeScope scope(*this);
    // The plan is made before anything is touched, so a payload that does not fit leaves the
    // timeline, the selection and the undo stack as they were.
    const std::optional<ZoomKeyframePastePlan> plan = zoomKeyframePastePlan(*m_context, payload);
    if (!plan)
        return false;
    // One undo step of the timeline: the target's look before the keyframe, stored first.
    m_context->flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    pushTimelineUndoEntry(*m_context);
    // Has to be read before the selection moves to the target, since it decides whether the
    // target's look must still be loaded.
    const bool wasShown = m_context->ownerScreenClipID() == plan->target.id;
    frambolt::selectTimelineClip(*m_context, selection::Screen{plan->target.id}, false);
    if (!wasShown)
        m_context->applyEditorStateForScreenClip(plan->target.id, false, true);
    // By now m_state.zoom holds the target clip's keyframes, even if another clip was shown
    // before. Read any earlier, the pasted keyframe would join the wrong clip's list.
    std::vector<ZelZoomKeyframe> keyframes = m_state.zoom.keyframes();
    keyframes.push_back(plan->keyframe);
    m_state.zoom.replaceMediaZoomKeyframes(std::move(keyframes), plan->keyframe.id, false);
    m_settings.setSelectedScreenInspectorTabRawValue(rawValue(ScreenLayerInspectorTab::zoom));
    m_context->setPlaybackTime(plan->playbackTime, true);
    // The look observer takes the new look as settled: the undo step above covers it.
    m_tracker->settleEditorState(m_segment->currentEditorState());
    // The second flush: the first stored the look without the new keyframe, this one stores it
    // with the keyframe so that the save chain writes it.
    m_context->flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    m_context->runSaveChain();
    timelineEditDidChange();
    return true;
}

} // namespace frambolt
