#include "editor/clipboard/editor_layer_paste.h"

#include "editor/clips/camera_track_commit.h"
#include "editor/editing_context/caption_retiming.h"
#include "editor/model/captions/caption_word_trim.h"
#include "editor/model/clipboard/editor_layer_paste_placement.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/model/timeline/timeline_clip_lists.h"
#include "editor/editing_context/timeline_owned_annotations.h"
#include "editor/model/timeline/timeline_queries.h"
#include "editor/editing_context/timeline_selection.h"
#include "editor/timeline/timeline_trims.h"
#include "editor/clips/clip_source_durations.h"
#include "render/transitions/scene_transition_model.h"

#include <QHash>

#include <algorithm>

namespace frambolt {

namespace {

bool exists(TimelineEditingContext& context, const QUrl& url)
{
    const FileExistence& check = context.services().media.exists;
    return check ? check(url) : fileExistsAtURL(url);
}

using IdentifierMap = QHash<QUuid, QUuid>;

// The annotations of a pasted look made anew: new IDs, clip references through the map,
// starts moved by `shift` (never below 0), in timeline order.
std::vector<ZelAnnotation> recreatedAnnotations(std::vector<ZelAnnotation> annotations,
                                                const IdentifierMap& identifiers, double shift)
{
    for (ZelAnnotation& annotation : annotations) {
        annotation.id = QUuid::createUuid();
        if (annotation.sourceClipID && identifiers.contains(*annotation.sourceClipID))
            annotation.sourceClipID = identifiers.value(*annotation.sourceClipID);
        if (annotation.startTime)
            annotation.startTime = std::max(*annotation.startTime + shift, 0.0);
    }
    sortAnnotationsInTimelineOrder(annotations);
    return annotations;
}

// The look of a pasted screen clip that was copied without one: the project's look with
// neutral zoom and no scene transition.
ZelEditorState neutralLookForPastedScreenClip(const TimelineEditingContext& context,
                                              double duration)
{
    const auto& baseline = context.state().currentProjectBaselineEditorState;
    ZelEditorState state = baseline ? *baseline : context.currentEditorState();
    resetZoomFields(state, duration);
    state.sceneTransitionStyleRawValue.reset();
    state.sceneTransitionAnimationDuration.reset();
    state.sceneTransitionAnimationTimingRawValue.reset();
    return state;
}

// A copied camera clip placed on the pasted screen clip at its copied offset.
TimelineClip placedCameraClip(const TimelineClip& camera, const QUuid& id,
                              const TimelineClip& pasted, double sourceTimelineStart,
                              const IdentifierMap& identifiers)
{
    const double start = pasted.startTime;
    const double end = start + std::max(pasted.duration, kPastedScreenClipMinimumDuration);
    const double latestStart = std::max(end - kLayerPasteMinimumDuration, start);
    const double offset = camera.startTime - sourceTimelineStart;
    const double placedStart = std::min(offset >= 0 ? start + offset : start, latestStart);
    const double duration = std::min(std::max(end - placedStart, kLayerPasteMinimumDuration),
                                     std::max(camera.duration, kLayerPasteMinimumDuration));
    TimelineClip clip = pastedClip(camera, id, placedStart, duration);
    if (clip.editorState)
        clip.editorState->annotations = recreatedAnnotations(
            std::move(clip.editorState->annotations), identifiers, placedStart - camera.startTime);
    return clip;
}

// The segment with that ID, its look included; copies no other look.
std::optional<TimelineClip> screenSegmentWithLook(const TimelineEditingContext& context,
                                                  const QUuid& id)
{
    const TimelineTrack* screen = firstTrack(context.timeline(), TimelineTrackKind::screen);
    if (!screen)
        return std::nullopt;
    const auto found = std::ranges::find(screen->clips, id, &TimelineClip::id);
    if (found == screen->clips.end() || !(found->duration > kMinimumScreenSegmentDuration))
        return std::nullopt;
    return *found;
}

bool hasIncomingSceneTransition(const TimelineEditingContext& context, const TimelineClip& clip)
{
    if (clip.isHidden)
        return false;
    const std::vector<TimelineClip> segments = segmentsWithoutLooks(context.timeline());
    const std::optional<TimelineClip> previous = previousScreenClip(clip, segments);
    const std::optional<TimelineClip> previousWithLook =
        previous ? screenSegmentWithLook(context, previous->id) : std::nullopt;
    return previousWithLook &&
           screenClipUsesSceneTransitionOutro(*previousWithLook,
                                              context.editorState(*previousWithLook), segments);
}

} // namespace

std::optional<TimelineClip> layerPasteTargetScreenClip(const TimelineEditingContext& context)
{
    const std::vector<TimelineClip> clips = segmentsWithoutLooks(context.timeline());
    if (const auto& selected = context.state().selection.selectedScreenClipID) {
        if (const TimelineClip* clip = findClip(clips, *selected))
            return *clip;
    }
    const TimelineClip* atPlayhead =
        timelineClipAt(context.state().playbackTime, clips, kPlayheadLookupTolerance);
    return atPlayhead ? std::optional(*atPlayhead) : std::nullopt;
}

bool pasteCameraLayer(TimelineEditingContext& context, const EditorLayerPasteboardPayload& payload)
{
    if (!payload.cameraClip || !exists(context, payload.cameraClip->sourceURL))
        return false;
    const std::optional<TimelineClip> target = layerPasteTargetScreenClip(context);
    const TimelineTrack* cameraTrack = firstTrack(context.timeline(), TimelineTrackKind::camera);
    if (!target || !cameraTrack)
        return false;
    const double start = layerPasteStart(*target, payload.sourceLocalStart,
                                         kLayerPasteMinimumDuration, context.state().playbackTime);
    const QUuid id = QUuid::createUuid();
    std::vector<TimelineClip> clips = cameraTrack->clips;
    clips.push_back(pastedClip(*payload.cameraClip, id, start,
                               layerPasteDuration(*target, start, payload.sourceDuration)));
    pushTimelineUndoEntry(context);
    applyCameraTrackClips(context, std::move(clips), true);
    context.setPlaybackTime(layerPastePlaybackTime(*target, start), true);
    selectTimelineClip(context, selection::Camera{id}, false);
    return true;
}

bool pasteAnnotationLayer(TimelineEditingContext& context,
                          const EditorLayerPasteboardPayload& payload)
{
    if (!payload.annotation)
        return false;
    std::optional<EditorAnnotation> annotation = deserializeAnnotation(*payload.annotation);
    const std::optional<TimelineClip> target = layerPasteTargetScreenClip(context);
    if (!annotation || !target)
        return false;
    const double start = layerPasteStart(*target, payload.sourceLocalStart,
                                         kLayerPasteMinimumDuration, context.state().playbackTime);
    annotation->id = QUuid::createUuid();
    annotation->startTime = start;
    annotation->duration = layerPasteDuration(*target, start, payload.sourceDuration);
    if (annotation->sourceClipID == payload.sourceOwnerScreenClipID)
        annotation->sourceClipID = target->id;
    pushTimelineUndoEntry(context);
    const bool changed = mutateTimelineOwnerAnnotations(
        context, {target->id}, [&](const QUuid&, std::vector<EditorAnnotation>& annotations) {
            annotations.push_back(*annotation);
            sortAnnotationsInTimelineOrder(annotations);
        });
    if (!changed) {
        context.history().popUndo();
        return false;
    }
    selectTimelineClip(context, selection::Annotation{target->id, annotation->id}, true);
    return true;
}

std::optional<ZoomKeyframePastePlan>
zoomKeyframePastePlan(const TimelineEditingContext& context,
                      const EditorLayerPasteboardPayload& payload)
{
    if (!payload.zoomKeyframe)
        return std::nullopt;
    const std::optional<TimelineClip> target = layerPasteTargetScreenClip(context);
    if (!target)
        return std::nullopt;
    const double start = layerPasteStart(*target, payload.sourceLocalStart,
                                         kLayerPasteMinimumDuration, context.state().playbackTime);
    const double local = std::clamp(start - target->startTime, 0.0,
                                    std::max(target->duration, kLayerPasteMinimumDuration));
    ZoomKeyframePastePlan plan{*target, *payload.zoomKeyframe, 0};
    plan.keyframe.id = QUuid::createUuid();
    plan.keyframe.time = zoomKeyframeReferenceTime(*target, local);
    plan.keyframe.animationDuration =
        clampedPlaybackRate(target->zoomPlaybackRate) *
        std::max(payload.sourceZoomLocalAnimationDuration.value_or(payload.sourceDuration), 0.0);
    const double clipStart = std::max(target->startTime, 0.0);
    plan.playbackTime = std::clamp(
        target->startTime + local + kPastePlayheadStep, clipStart,
        clipStart + std::max(target->duration, kLayerPasteMinimumDuration) - kLayerPasteSlack);
    return plan;
}

bool pasteScreenLayer(TimelineEditingContext& context, const EditorLayerPasteboardPayload& payload)
{
    if (!payload.screenClip || !exists(context, payload.screenClip->sourceURL) ||
        !firstTrack(context.timeline(), TimelineTrackKind::screen))
        return false;
    std::vector<TimelineClip> clips =
        normalizedContiguousScreenClips(screenSegments(context.timeline()));
    if (clips.empty())
        return false;
    const TimelineClip& source = *payload.screenClip;
    const std::size_t index = screenLayerPasteInsertionIndex(clips, context.state().playbackTime);
    const double start = screenLayerPasteStart(clips, index);
    const QUuid id = QUuid::createUuid();

    std::vector<TimelineClip> cameraSources;
    for (const TimelineClip& camera : payload.cameraClips.value_or(std::vector<TimelineClip>{})) {
        if (exists(context, camera.sourceURL))
            cameraSources.push_back(camera);
    }
    std::ranges::stable_sort(cameraSources, [](const TimelineClip& a, const TimelineClip& b) {
        if (std::abs(a.startTime - b.startTime) > kLayerPasteSlack)
            return a.startTime < b.startTime;
        return uuidOrderString(a.id) < uuidOrderString(b.id);
    });
    IdentifierMap identifiers;
    for (const TimelineClip& camera : cameraSources) {
        if (!identifiers.contains(camera.id)) // a repeated ID keeps its first copy
            identifiers.insert(camera.id, QUuid::createUuid());
    }
    identifiers.insert(source.id, id);
    if (payload.sourceOwnerScreenClipID)
        identifiers.insert(*payload.sourceOwnerScreenClipID, id);

    const double duration =
        std::max({payload.sourceDuration, source.duration, kPastedScreenClipMinimumDuration});
    ZelEditorState look = source.editorState ? *source.editorState
                                             : neutralLookForPastedScreenClip(context, duration);
    look.annotations = recreatedAnnotations(std::move(look.annotations), identifiers,
                                            start - payload.sourceTimelineStart);
    TimelineClip clip = pastedClip(source, id, start, duration);
    clip.editorState = std::move(look);
    clips.insert(clips.begin() + std::ptrdiff_t(std::min(index, clips.size())), std::move(clip));

    pushTimelineUndoEntry(context);
    ScreenTrackCommitOptions options;
    options.shouldAutosave = false;
    options.normalize = true;
    applyScreenTrackClips(context, std::move(clips), options);

    if (const std::optional<TimelineClip> found = screenSegmentWithLook(context, id)) {
        const TimelineClip& pasted = *found;
        if (!cameraSources.empty()) {
            const TimelineTrack* cameraTrack =
                firstTrack(context.timeline(), TimelineTrackKind::camera);
            std::vector<TimelineClip> cameraClips =
                cameraTrack ? cameraTrack->clips : std::vector<TimelineClip>{};
            QSet<QUuid> placed;
            for (const TimelineClip& camera : cameraSources) {
                const QUuid cameraID = identifiers.value(camera.id);
                if (placed.contains(cameraID))
                    continue;
                placed.insert(cameraID);
                cameraClips.push_back(placedCameraClip(camera, cameraID, pasted,
                                                       payload.sourceTimelineStart, identifiers));
            }
            applyCameraTrackClips(context, std::move(cameraClips), false);
        }
        selectTimelineClip(context, selection::Screen{id}, false);
        context.setPlaybackTime(
            screenLayerPastePlaybackTime(pasted, context.editorState(pasted),
                                         hasIncomingSceneTransition(context, pasted)),
            true);
    }
    context.runSaveChain();
    return true;
}

bool pasteAudioLayer(TimelineEditingContext& context, const EditorLayerPasteboardPayload& payload)
{
    if (!payload.audioClip || !exists(context, payload.audioClip->sourceURL) ||
        !firstTrack(context.timeline(), TimelineTrackKind::audio))
        return false;
    const TimelineClip& source = *payload.audioClip;
    const double available = std::max(sourceDurationForAudioClip(source) - source.sourceStartOffset,
                                      kLayerPasteMinimumDuration);
    const double timelineDuration = context.timelineDuration();
    const double start = std::min(std::max(timelineDuration - kLayerPasteMinimumDuration, 0.0),
                                  std::max(context.state().playbackTime, 0.0));
    const double room = std::max(timelineDuration - start, kLayerPasteMinimumDuration);
    const double wanted = payload.sourceDuration >= kLayerPasteMinimumDuration
                              ? std::max(payload.sourceDuration, source.duration)
                          : source.duration >= kLayerPasteMinimumDuration
                              ? source.duration
                              : kLayerPasteMinimumDuration;
    const double length = std::min({room, available, wanted});
    const QUuid id = QUuid::createUuid();

    TimelineProject project = context.timeline();
    TimelineTrack& audio = *firstTrack(project, TimelineTrackKind::audio);
    std::vector<TimelineClip> standalone;
    std::vector<TimelineClip> linked;
    for (const TimelineClip& clip : audio.clips)
        (clip.linkedClipID ? linked : standalone).push_back(clip);
    // Older clips whose file is missing stay: their media may come back (an unmounted drive).
    standalone.push_back(pastedClip(source, id, start, length));
    for (TimelineClip& clip : standalone) {
        clip.startTime = std::max(clip.startTime, 0.0);
        clip.duration = std::max(clip.duration, kLayerPasteMinimumDuration);
    }
    sortClipsByStart(standalone);
    pushTimelineUndoEntry(context);
    audio.clips = std::move(standalone);
    audio.clips.insert(audio.clips.end(), linked.begin(), linked.end());
    sortClipsByStart(audio.clips);

    std::optional<std::vector<EditorAnnotation>> live = appendPastedAudioCaptionAnnotations(
        context, payload.captionOwners.value_or(std::vector<EditorLayerPasteboardCaptionOwner>{}),
        source.id, id, payload.sourceTimelineStart, start, length, project);
    context.state().editorTimeline = std::move(project);
    if (live)
        replaceLiveAnnotations(context, std::move(*live));
    synchronizeSelectionAfterTimelineMutation(context);
    if (context.services().synchronizeScreenMedia)
        context.services().synchronizeScreenMedia(true);
    selectTimelineClip(context, selection::Audio{id}, false);
    context.setPlaybackTime(
        std::min(std::max(start,
                          start + std::max(length, kLayerPasteMinimumDuration) - kLayerPasteSlack),
                 start + kPastePlayheadStep),
        true);
    context.runSaveChain();
    return true;
}

std::optional<std::vector<EditorAnnotation>> appendPastedAudioCaptionAnnotations(
    const TimelineEditingContext& context,
    const std::vector<EditorLayerPasteboardCaptionOwner>& captionOwners,
    const QUuid& originalSourceClipID, const QUuid& pastedSourceClipID, double sourceTimelineStart,
    double targetTimelineStart, double pastedDuration, TimelineProject& project)
{
    TimelineTrack* screen = firstTrack(project, TimelineTrackKind::screen);
    if (captionOwners.empty() || !screen || screen->clips.empty())
        return std::nullopt;
    const double shortest = std::min(std::max(pastedDuration, 0.01), kLayerPasteMinimumDuration);
    const double pastedEnd = targetTimelineStart + std::max(pastedDuration, shortest);
    const double shift = targetTimelineStart - sourceTimelineStart;
    const double threshold = shortest - kLayerPasteSlack;
    double timelineLength = 0;
    for (const TimelineClip& clip : editorScreenClips(project))
        timelineLength = std::max(timelineLength, clip.startTime + clip.duration);
    if (!(timelineLength > 0))
        timelineLength = context.state().currentProjectBaselineDuration;
    timelineLength = std::max(timelineLength, kMinimumTimelineLength);

    QHash<QUuid, std::vector<EditorAnnotation>> collected;
    for (const EditorLayerPasteboardCaptionOwner& owner : captionOwners) {
        for (const ZelAnnotation& record : owner.annotations) {
            const std::optional<EditorAnnotation> caption = deserializeAnnotation(record);
            if (!caption || !isCaptionOfSource(*caption, originalSourceClipID))
                continue;
            const double s = std::min(std::max(caption->startTime.value_or(0), 0.0),
                                      timelineLength - kLayerPasteMinimumDuration);
            const double d = std::min(
                std::max(timelineLength - s, kLayerPasteMinimumDuration),
                std::max(caption->duration.value_or(timelineLength), kLayerPasteMinimumDuration));
            const double a = s + shift;
            const double partStart = std::max(targetTimelineStart, a);
            const double partEnd = std::min(pastedEnd, s + d + shift);
            if (!(partEnd - partStart >= threshold))
                continue;
            const TimelineClip* owner =
                targetScreenClipForPastedCaption(partStart, partEnd, screen->clips);
            if (!owner)
                continue;
            const double segmentStart = std::max(owner->startTime, partStart);
            const double segmentEnd = std::min(
                partEnd, owner->startTime + std::max(owner->duration, kLayerPasteMinimumDuration));
            std::optional<EditorAnnotation> piece =
                annotationPiece(*caption, a, segmentStart, segmentEnd);
            if (!piece)
                continue;
            piece->id = QUuid::createUuid();
            piece->sourceClipID = pastedSourceClipID;
            collected[owner->id].push_back(std::move(*piece));
        }
    }
    if (collected.isEmpty())
        return std::nullopt;

    const EditorTimelineState& state = context.state();
    const std::optional<QUuid> shown = context.ownerScreenClipID();
    const AnnotationLayoutContext layout = context.annotationLayout();
    std::optional<std::vector<EditorAnnotation>> result;
    for (TimelineClip& clip : screen->clips) {
        const auto captions = collected.constFind(clip.id);
        if (captions == collected.constEnd())
            continue;
        const bool isShown = shown == clip.id;
        ZelEditorState base = isShown            ? context.currentEditorState()
                              : clip.editorState ? *clip.editorState
                              : state.currentProjectBaselineEditorState
                                  ? *state.currentProjectBaselineEditorState
                                  : context.currentEditorState();
        base.canvasRatioRawValue = state.canvasRatioRawValue();
        std::vector<EditorAnnotation> combined =
            isShown ? state.annotations : editorAnnotations(base, layout);
        combined.insert(combined.end(), captions->begin(), captions->end());
        sortAnnotationsInTimelineOrder(combined);
        base.annotations =
            keepingUnreadableAnnotations(serializeAnnotations(combined), base.annotations);
        clip.editorState = std::move(base);
        if (isShown)
            result = std::move(combined);
    }
    return result;
}

} // namespace frambolt
