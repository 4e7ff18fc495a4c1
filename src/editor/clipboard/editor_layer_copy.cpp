#include "editor/clipboard/editor_layer_copy.h"

#include "editor/editing_context/caption_retiming.h"
#include "editor/model/clipboard/editor_layer_paste_placement.h"
#include "editor/model/timeline/timeline_queries.h"

#include <algorithm>

namespace frambolt {

namespace {

EditorLayerPasteboardPayload payloadOfKind(EditorLayerPasteboardKind kind, double start,
                                           double duration)
{
    EditorLayerPasteboardPayload payload;
    payload.kind = kind;
    payload.sourceTimelineStart = start;
    payload.sourceDuration = duration;
    return payload;
}

// The segment whose keyframes are being edited: the selected one, else the one the editor
// shows, else the one at the playhead.
std::optional<TimelineClip> zoomKeyframeOwner(const TimelineEditingContext& context)
{
    if (auto selected = context.selectedScreenClip())
        return selected;
    const std::vector<TimelineClip> segments = screenSegments(context.timeline());
    if (const auto owner = context.ownerScreenClipID()) {
        if (const TimelineClip* clip = findClip(segments, *owner))
            return *clip;
    }
    const std::vector<TimelineClip> sorted = editorScreenClips(context.timeline());
    const TimelineClip* atPlayhead =
        timelineClipAt(context.state().playbackTime, sorted, kPlayheadLookupTolerance);
    return atPlayhead ? std::optional(*atPlayhead) : std::nullopt;
}

} // namespace

std::optional<EditorLayerPasteboardPayload>
zoomKeyframeCopyPayload(const TimelineEditingContext& context)
{
    const ZoomKeyframeEditor& zoom = context.state().zoom;
    const auto index = zoom.zoomKeyframeIndex(zoom.selectedKeyframeID());
    if (!index)
        return std::nullopt;
    const ZelZoomKeyframe& keyframe = zoom.keyframes()[*index];
    const std::optional<TimelineClip> owner = zoomKeyframeOwner(context);
    const ZoomKeyframeLocalTiming local =
        zoomKeyframeLocalTiming(keyframe, owner ? &*owner : nullptr);
    EditorLayerPasteboardPayload payload = payloadOfKind(
        EditorLayerPasteboardKind::zoomKeyframe, (owner ? owner->startTime : 0) + local.localStart,
        local.localAnimationDuration);
    payload.zoomKeyframe = keyframe;
    payload.sourceOwnerScreenClipID = owner ? std::optional(owner->id) : std::nullopt;
    payload.sourceLocalStart = local.localStart;
    payload.sourceZoomLocalAnimationDuration = local.localAnimationDuration;
    return payload;
}

std::optional<EditorLayerPasteboardPayload> screenClipCopyPayload(TimelineEditingContext& context,
                                                                  const QUuid& clipID)
{
    context.flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    const std::vector<TimelineClip> segments = screenSegments(context.timeline());
    const TimelineClip* found = findClip(segments, clipID);
    if (!found)
        return std::nullopt;
    TimelineClip clip = *found;
    clip.editorState = context.editorState(*found);
    std::vector<TimelineClip> cameraClips;
    for (const TimelineClip& camera : editorCameraClips(context.timeline())) {
        const TimelineClip* segment = screenSegment(camera, segments);
        if (segment && segment->id == clipID)
            cameraClips.push_back(camera);
    }
    EditorLayerPasteboardPayload payload =
        payloadOfKind(EditorLayerPasteboardKind::screen, clip.startTime,
                      std::max(clip.duration, kPastedScreenClipMinimumDuration));
    payload.sourceOwnerScreenClipID = clip.id;
    payload.sourceLocalStart = 0;
    payload.screenClip = std::move(clip);
    payload.cameraClips = std::move(cameraClips);
    return payload;
}

EditorLayerPasteboardPayload cameraClipCopyPayload(const TimelineEditingContext& context,
                                                   const TimelineClip& clip)
{
    const std::vector<TimelineClip> segments = screenSegments(context.timeline());
    const TimelineClip* owner = screenSegment(clip, segments);
    EditorLayerPasteboardPayload payload =
        payloadOfKind(EditorLayerPasteboardKind::camera, clip.startTime,
                      std::max(clip.duration, kLayerPasteMinimumDuration));
    payload.cameraClip = clip;
    if (owner) {
        payload.sourceOwnerScreenClipID = owner->id;
        payload.sourceLocalStart = std::max(clip.startTime - owner->startTime, 0.0);
    }
    return payload;
}

std::optional<EditorLayerPasteboardPayload>
audioClipCopyPayload(const TimelineEditingContext& context, const QUuid& clipID)
{
    const std::vector<TimelineClip> clips = standaloneEditorAudioClips(context.timeline());
    const TimelineClip* clip = findClip(clips, clipID);
    if (!clip)
        return std::nullopt;
    EditorLayerPasteboardPayload payload =
        payloadOfKind(EditorLayerPasteboardKind::audio, clip->startTime,
                      std::max(clip->duration, kLayerPasteMinimumDuration));
    payload.audioClip = *clip;
    payload.captionOwners = captionPasteboardOwners(context, clipID);
    payload.sourceLocalStart = 0;
    return payload;
}

std::optional<EditorLayerPasteboardPayload>
annotationCopyPayload(const TimelineEditingContext& context, const TimelineOwnedAnnotation& item)
{
    const std::optional<EditorAnnotation> annotation = deserializeAnnotation(item.annotation);
    if (!annotation)
        return std::nullopt;
    const AnnotationResolvedTiming timing =
        resolvedAnnotationTiming(*annotation, context.timelineDuration());
    EditorLayerPasteboardPayload payload =
        payloadOfKind(EditorLayerPasteboardKind::annotation, timing.start, timing.duration);
    payload.annotation = item.annotation;
    payload.sourceOwnerScreenClipID = item.ownerScreenClipID;
    const std::vector<TimelineClip> segments = screenSegments(context.timeline());
    if (const TimelineClip* owner = findClip(segments, item.ownerScreenClipID))
        payload.sourceLocalStart = std::max(timing.start - owner->startTime, 0.0);
    return payload;
}

std::vector<EditorLayerPasteboardCaptionOwner>
captionPasteboardOwners(const TimelineEditingContext& context, const QUuid& sourceClipID)
{
    std::vector<EditorLayerPasteboardCaptionOwner> owners;
    const std::optional<QUuid> shown = context.ownerScreenClipID();
    const AnnotationLayoutContext layout = context.annotationLayout();
    for (const TimelineClip& clip : screenSegments(context.timeline())) {
        const std::vector<EditorAnnotation> annotations =
            shown == clip.id ? context.state().annotations
                             : editorAnnotations(context.editorState(clip), layout);
        EditorLayerPasteboardCaptionOwner owner{clip.id, {}};
        for (const EditorAnnotation& annotation : annotations) {
            if (isCaptionOfSource(annotation, sourceClipID))
                owner.annotations.push_back(serializeAnnotation(annotation));
        }
        if (!owner.annotations.empty())
            owners.push_back(std::move(owner));
    }
    return owners;
}

void removeCaptionAnnotationsForCutAudioClip(TimelineEditingContext& context,
                                             const QUuid& sourceClipID)
{
    TimelineProject project = context.timeline();
    SegmentAnnotationRewrite rewrite = rewriteSourceCaptions(
        context, project, sourceClipID, [&](std::vector<EditorAnnotation> annotations) {
            std::erase_if(annotations, [&](const EditorAnnotation& annotation) {
                return isCaptionOfSource(annotation, sourceClipID);
            });
            return annotations;
        });
    storeSegmentAnnotationRewrite(context, std::move(project), std::move(rewrite));
}

} // namespace frambolt
