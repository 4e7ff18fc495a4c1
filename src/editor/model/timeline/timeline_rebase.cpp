#include "editor/model/timeline/timeline_rebase.h"

#include "editor/model/timeline/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kChangeTolerance = 0.0001;
constexpr double kRemainingCameraMinimum = 0.0499;

double overlapWith(const TimelineClip& reference, const TimelineClip& clip)
{
    return std::min(reference.startTime + std::max(reference.duration, kMinimumClipExtent),
                    clip.startTime + std::max(clip.duration, kMinimumClipExtent)) -
           std::max(clip.startTime, reference.startTime);
}

} // namespace

QHash<QUuid, double> screenClipStartDeltas(const std::vector<TimelineClip>& previous,
                                           const std::vector<TimelineClip>& updated)
{
    QHash<QUuid, double> previousStarts;
    for (const TimelineClip& clip : previous)
        previousStarts.insert(clip.id, clip.startTime);
    QHash<QUuid, double> deltas;
    for (const TimelineClip& clip : updated) {
        auto found = previousStarts.constFind(clip.id);
        if (found != previousStarts.constEnd())
            deltas.insert(clip.id, clip.startTime - *found);
    }
    return deltas;
}

std::vector<EditorAnnotation> rebasedTimedAnnotations(std::vector<EditorAnnotation> annotations,
                                                      double delta)
{
    if (std::abs(delta) <= kChangeTolerance)
        return annotations;
    for (EditorAnnotation& annotation : annotations) {
        if (annotation.startTime)
            annotation.startTime = std::max(*annotation.startTime + delta, 0.0);
    }
    sortAnnotationsInTimelineOrder(annotations);
    return annotations;
}

bool rebaseStoredAnnotationStarts(std::vector<ZelAnnotation>& records, double delta)
{
    if (std::abs(delta) <= kChangeTolerance)
        return false;
    std::vector<std::size_t> readableSlots;
    bool moved = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        ZelAnnotation& record = records[i];
        if (!annotationToolFromRawValue(record.toolRawValue))
            continue;
        readableSlots.push_back(i);
        if (!record.startTime)
            continue;
        const double start = std::max(*record.startTime + delta, 0.0);
        moved = moved || start != *record.startTime;
        record.startTime = start;
    }
    if (!moved)
        return false;
    std::vector<ZelAnnotation> readable;
    readable.reserve(readableSlots.size());
    for (std::size_t slot : readableSlots)
        readable.push_back(std::move(records[slot]));
    sortAnnotationsInTimelineOrder(readable);
    for (std::size_t k = 0; k < readableSlots.size(); ++k)
        records[readableSlots[k]] = std::move(readable[k]);
    return true;
}

RebasedScreenTrack rebasedScreenTrackClips(std::vector<TimelineClip> clips,
                                           const std::vector<TimelineClip>& previousScreenClips,
                                           std::optional<QUuid> activeOwnerScreenClipID,
                                           const ScreenRebaseLooks& looks)
{
    const QHash<QUuid, double> deltas = screenClipStartDeltas(previousScreenClips, clips);
    RebasedScreenTrack result{std::move(clips), std::nullopt};
    if (deltas.isEmpty())
        return result;
    for (TimelineClip& clip : result.clips) {
        auto delta = deltas.constFind(clip.id);
        if (delta == deltas.constEnd() || std::abs(*delta) <= kChangeTolerance)
            continue;
        if (activeOwnerScreenClipID != clip.id) {
            // Other segments move their stored records as they are, start times only.
            if (clip.editorState) {
                if (rebaseStoredAnnotationStarts(clip.editorState->annotations, *delta))
                    clip.editorState->canvasRatioRawValue = looks.canvasRatioRawValue;
                continue;
            }
            const TimelineClip* previous = findClip(previousScreenClips, clip.id);
            ZelEditorState base;
            if (previous && previous->editorState)
                base = *previous->editorState;
            else if (looks.baselineEditorState && *looks.baselineEditorState)
                base = **looks.baselineEditorState;
            else
                base = looks.currentEditorState();
            if (!rebaseStoredAnnotationStarts(base.annotations, *delta))
                continue;
            base.canvasRatioRawValue = looks.canvasRatioRawValue;
            clip.editorState = std::move(base);
            continue;
        }
        // The owner segment's live list is the truth; the stored look follows it.
        ZelEditorState base = looks.currentEditorState();
        std::vector<EditorAnnotation> annotations;
        if (looks.liveAnnotations)
            annotations = *looks.liveAnnotations;
        std::vector<EditorAnnotation> rebased = rebasedTimedAnnotations(annotations, *delta);
        // Only start times change here, and they are stored as they are: equal working lists
        // store equal lists.
        if (rebased == annotations)
            continue;
        std::vector<ZelAnnotation> stored = serializeAnnotations(rebased);
        base.annotations = keepingUnreadableAnnotations(std::move(stored), base.annotations);
        clip.editorState = std::move(base);
        result.activeOwnerAnnotations = std::move(rebased);
    }
    return result;
}

std::vector<TimelineClip>
rebasedCameraClips(const std::vector<TimelineClip>& cameraClips,
                   const std::vector<TimelineClip>& previousScreenClips,
                   const std::vector<TimelineClip>& updatedScreenClips,
                   const std::optional<ScreenClipTrimDependencyContext>& screenTrimContext)
{
    std::vector<TimelineClip> result;
    result.reserve(cameraClips.size());
    for (TimelineClip clip : cameraClips) {
        const TimelineClip* segment = nullptr;
        if (screenTrimContext &&
            overlapWith(screenTrimContext->referenceScreenClip, clip) > kChangeTolerance)
            segment = &screenTrimContext->referenceScreenClip;
        else
            segment = screenSegment(clip, previousScreenClips);
        const TimelineClip* updated = segment ? findClip(updatedScreenClips, segment->id) : nullptr;
        if (!updated) {
            result.push_back(std::move(clip));
            continue;
        }
        if (screenTrimContext && segment->id == screenTrimContext->screenClipID) {
            const double segmentRate = clampedPlaybackRate(segment->zoomPlaybackRate);
            const double cameraRate = clampedPlaybackRate(clip.zoomPlaybackRate);
            const double ideal =
                clip.startTime + (updated->startTime - segment->startTime) -
                (updated->sourceStartOffset - segment->sourceStartOffset) / segmentRate;
            const double start = std::max(updated->startTime, ideal);
            const double end =
                std::min(ideal + std::max(clip.duration, kMinimumClipExtent),
                         updated->startTime + std::max(updated->duration, kMinimumClipExtent));
            const double length = end - start;
            if (length < kRemainingCameraMinimum)
                continue;
            clip.startTime = start;
            clip.duration = std::max(length, kMinimumClipExtent);
            const double headTrim = cameraRate * std::max(start - ideal, 0.0);
            if (std::abs(headTrim) > kChangeTolerance) {
                clip.sourceStartOffset = std::max(clip.sourceStartOffset + headTrim, 0.0);
                if (clip.appliedAudioSourceStartOffset)
                    clip.appliedAudioSourceStartOffset =
                        std::max(*clip.appliedAudioSourceStartOffset + headTrim, 0.0);
            }
        } else {
            clip.startTime =
                std::max(clip.startTime - segment->startTime + updated->startTime, 0.0);
        }
        result.push_back(std::move(clip));
    }
    return result;
}

} // namespace frambolt
