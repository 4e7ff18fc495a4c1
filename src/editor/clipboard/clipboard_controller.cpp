// ClipboardController: copying, cutting and pasting layers through the clipboard.

#include "editor/clipboard/clipboard_controller.h"

#include "editor/editing_context/caption_retiming.h"
#include "editor/clipboard/editor_layer_copy.h"
#include "editor/clipboard/editor_layer_paste.h"
#include "editor/clips/layer_deletion.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/editing_context/timeline_owned_annotations.h"
#include "editor/editing_context/timeline_selection.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"

namespace frambolt {

namespace {

constexpr double kClipboardToastSeconds = 1.6;

} // namespace

ClipboardController::ClipboardController(EditorCommitPort& editor, TimelineLayerRemoval& removal)
    : m_editor(editor), m_removal(removal)
{
}

// The system clipboard is created on first use, so setting another one beforehand means it is not
// created at all.
LayerClipboard& ClipboardController::layerClipboard()
{
    if (!m_layerClipboard)
        m_layerClipboard = std::make_shared<SystemLayerClipboard>();
    return *m_layerClipboard;
}

// Passing null goes back to the system clipboard, which is created again at the next use.
void ClipboardController::setLayerClipboard(std::shared_ptr<LayerClipboard> clipboard)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_layerClipboard = std::move(clipboard);
}

// Used only for the message of a refused paste; with an empty function the paste works the same
// but stays silent.
void ClipboardController::setLayerClipboardToast(
    std::function<void(const QString& message, double seconds)> toast)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_layerClipboardToast = std::move(toast);
}

// False when the payload cannot be encoded, in which case the clipboard is not touched, or when
// the write fails. The copy methods check this result before a cut removes anything.
bool ClipboardController::writeLayerPasteboardPayload(const EditorLayerPasteboardPayload& payload)
{
    const auto encoded = encodeEditorLayerPayload(payload);
    return encoded && layerClipboard().write(*encoded);
}

// The removal follows a successful write, so a failed copy leaves the keyframe in place. The other
// copy methods keep the same order, and their result tells whether the copy worked, not whether a
// cut removed the layer.
bool ClipboardController::copySelectedZoomKeyframeToPasteboard(bool cut)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    const auto payload = zoomKeyframeCopyPayload(context());
    if (!payload || !writeLayerPasteboardPayload(*payload))
        return false;
    if (cut)
        m_removal.removeSelectedZoomKeyframe();
    return true;
}

bool ClipboardController::copyScreenClipToPasteboard(const QUuid& clipID, bool cut)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    const auto payload = screenClipCopyPayload(context(), clipID);
    if (!payload || !writeLayerPasteboardPayload(*payload))
        return false;
    if (cut)
        m_removal.removeScreenClip(clipID,
                                   false); // the last layer stays, with its toast
    return true;
}

// With `cut` set, `clip` must not refer into the timeline's own track: its id is read again after
// that clip has been removed.
bool ClipboardController::copyCameraClipToPasteboard(const TimelineClip& clip, bool cut)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    const TimelineEditingContext::SelectionWrite selectionWrite(context());
    if (!writeLayerPasteboardPayload(cameraClipCopyPayload(context(), clip)))
        return false;
    // The selection is cleared only when it names the removed clip. If nothing was removed, no
    // edit is announced, but the result is still true because the clipboard has the clip.
    if (cut && removeTimelineClip(context(), TimelineTrackKind::camera, clip.id)) {
        if (m_editor.state().selection.selectedCameraClipID == clip.id)
            m_editor.timelineContext().state().selection.selectedCameraClipID.reset();
        m_editor.timelineEditDidChange();
    }
    return true;
}

bool ClipboardController::copyAudioClipToPasteboard(const QUuid& clipID, bool cut)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    const TimelineEditingContext::SelectionWrite selectionWrite(context());
    const auto payload = audioClipCopyPayload(context(), clipID);
    if (!payload || !writeLayerPasteboardPayload(*payload))
        return false;
    if (cut && removeTimelineClip(context(), TimelineTrackKind::audio, clipID)) {
        if (m_editor.state().selection.selectedAudioClipID == clipID)
            m_editor.timelineContext().state().selection.selectedAudioClipID.reset();
        // The captions tied to the audio clip go before the save chain runs, so the save started
        // here covers both removals.
        removeCaptionAnnotationsForCutAudioClip(context(), clipID);
        context().runSaveChain();
        m_editor.timelineEditDidChange();
    }
    return true;
}

bool ClipboardController::copyAnnotationToPasteboard(const TimelineOwnedAnnotation& item, bool cut)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    const auto payload = annotationCopyPayload(context(), item);
    if (!payload || !writeLayerPasteboardPayload(*payload))
        return false;
    if (cut)
        m_removal.removeAnnotationTimelineLayer(item.id());
    return true;
}

// The first match wins: zoom keyframe, screen clip, camera clip, audio clip, annotation, and last
// the screen clip under the playhead. A selected keyframe counts only while a screen clip is
// selected too; if it no longer exists, the screen clip is tried next.
bool ClipboardController::copyFocusedLayerToPasteboard(bool cut)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    const EditorSelection& selection = m_editor.state().selection;
    if (selection.selectedScreenClipID &&
        m_editor.state().zoom.zoomKeyframeIndex(m_editor.state().zoom.selectedKeyframeID()))
        return copySelectedZoomKeyframeToPasteboard(cut);
    if (const auto screen = context().selectedScreenClip())
        return copyScreenClipToPasteboard(screen->id, cut);
    if (selection.selectedCameraClipID) {
        const TimelineTrack* track =
            firstTrack(m_editor.state().editorTimeline, TimelineTrackKind::camera);
        // Passed on as a copy, because a cut removes the original from this track while the callee
        // still needs its id.
        if (const TimelineClip* clip =
                track ? findClip(track->clips, *selection.selectedCameraClipID) : nullptr)
            return copyCameraClipToPasteboard(TimelineClip(*clip), cut);
    }
    if (const auto audio = context().selectedAudioClip())
        return copyAudioClipToPasteboard(audio->id, cut);
    if (selection.selectedAnnotationID) {
        if (const auto item = timelineOwnedAnnotation(context(), *selection.selectedAnnotationID))
            return copyAnnotationToPasteboard(*item, cut);
    }
    // A selection whose item is gone copies nothing.
    if (selection.selectedCameraClipID || selection.selectedAudioClipID ||
        selection.selectedAnnotationID)
        return false;
    // With nothing selected: the screen clip under the playhead.
    const std::vector<TimelineClip> clips = editorScreenClips(m_editor.state().editorTimeline);
    // Points into the local list, so the id stays readable while a cut changes the timeline.
    const TimelineClip* atPlayhead =
        timelineClipAt(m_editor.state().playbackTime, clips, kPlayheadLookupTolerance);
    return atPlayhead && copyScreenClipToPasteboard(atPlayhead->id, cut);
}

// Tries a layer from the clipboard first and `pasteMedia` second. The toast appears only when
// nothing was pasted and the clipboard content was refused as a layer; a layer that was decoded
// but could not be placed fails without a message.
bool ClipboardController::pasteFocusedLayerFromPasteboard(const std::function<bool()>& pasteMedia)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    const LayerClipboardContent content = layerClipboard().read();
    // Starts out as a refusal, so a clipboard with neither layer data nor text takes the same path
    // as content that cannot be decoded.
    std::expected<EditorLayerPasteboardPayload, EditorLayerPayloadRefusal> payload =
        std::unexpected(EditorLayerPayloadRefusal{});
    // Layer data has priority: when it is present but cannot be decoded, the text is not tried.
    if (content.layerData)
        payload = decodeEditorLayerPayload(*content.layerData);
    else if (content.text)
        payload = decodeEditorLayerPayloadText(*content.text);

    bool pasted = false;
    if (payload) {
        // Stores the working look in its segment before the paste can change the timeline or the
        // selection.
        context().flushCurrentEditorStateToOwnedScreenClipIfNeeded();
        switch (payload->kind) {
        case EditorLayerPasteboardKind::screen: pasted = pasteScreenLayer(*payload); break;
        case EditorLayerPasteboardKind::camera: pasted = pasteCameraLayer(*payload); break;
        case EditorLayerPasteboardKind::audio: pasted = pasteAudioLayer(*payload); break;
        case EditorLayerPasteboardKind::annotation: pasted = pasteAnnotationLayer(*payload); break;
        case EditorLayerPasteboardKind::zoomKeyframe: pasted = pasteZoomKeyframe(*payload); break;
        }
    }
    // Also reached when a layer was decoded but its paste was turned down, so media can still be
    // pasted in that case.
    if (!pasted && pasteMedia)
        pasted = pasteMedia();
    if (!pasted && !payload && m_layerClipboardToast) {
        const QString message = payload.error().message();
        if (!message.isEmpty())
            m_layerClipboardToast(message, kClipboardToastSeconds);
    }
    return pasted;
}

// The namespace is spelled out because inside the class the bare name finds this member, not the
// free function that does the paste. The edit is announced only after a successful paste. The
// camera, audio and annotation versions below have the same form.
bool ClipboardController::pasteScreenLayer(const EditorLayerPasteboardPayload& payload)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    if (!frambolt::pasteScreenLayer(context(), payload))
        return false;
    m_editor.timelineEditDidChange();
    return true;
}

bool ClipboardController::pasteCameraLayer(const EditorLayerPasteboardPayload& payload)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    if (!frambolt::pasteCameraLayer(context(), payload))
        return false;
    m_editor.timelineEditDidChange();
    return true;
}

bool ClipboardController::pasteAudioLayer(const EditorLayerPasteboardPayload& payload)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    if (!frambolt::pasteAudioLayer(context(), payload))
        return false;
    m_editor.timelineEditDidChange();
    return true;
}

bool ClipboardController::pasteAnnotationLayer(const EditorLayerPasteboardPayload& payload)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    if (!frambolt::pasteAnnotationLayer(context(), payload))
        return false;
    m_editor.timelineEditDidChange();
    return true;
}

bool ClipboardController::pasteZoomKeyframe(const EditorLayerPasteboardPayload& payload)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // The plan is made before anything changes, so a refused paste leaves the undo history, the
    // selection and the look as they were.
    const std::optional<ZoomKeyframePastePlan> plan = zoomKeyframePastePlan(context(), payload);
    if (!plan)
        return false;
    // One undo step of the timeline: the target's look before the keyframe, stored first.
    context().flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    pushTimelineUndoEntry(context());
    // Read before the selection moves to the target, since the owner may be different afterwards.
    // A target already on show keeps its working look and is not loaded again.
    const bool wasShown = context().ownerScreenClipID() == plan->target.id;
    frambolt::selectTimelineClip(context(), selection::Screen{plan->target.id}, false);
    if (!wasShown)
        context().applyEditorStateForScreenClip(plan->target.id, false, true);
    // Taken only now that the target's look is the one loaded; read any earlier, the list could
    // belong to the segment shown before, and the target would receive that segment's keyframes.
    std::vector<ZelZoomKeyframe> keyframes = m_editor.state().zoom.keyframes();
    keyframes.push_back(plan->keyframe);
    m_editor.timelineContext().state().zoom.replaceMediaZoomKeyframes(std::move(keyframes),
                                                                      plan->keyframe.id, false);
    m_editor.settings().setSelectedScreenInspectorTabRawValue(
        rawValue(ScreenLayerInspectorTab::zoom));
    context().setPlaybackTime(plan->playbackTime, true);
    // The look observer takes the new look as settled: the undo step above covers it.
    context().tracker().settleEditorState(context().currentEditorState());
    // The flush above stored the look without the keyframe for the undo step. This one stores the
    // look with it, and has to run before the save chain so the save includes the keyframe.
    context().flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    context().runSaveChain();
    m_editor.timelineEditDidChange();
    return true;
}

} // namespace frambolt
