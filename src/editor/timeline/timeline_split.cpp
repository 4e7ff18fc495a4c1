/*
 * Splits timeline clips at a time and keeps what depends on them consistent. For a screen segment
 * it picks the target from selection and playhead, cuts the camera clips that belong to it, shares
 * its annotations between the halves, pushes the undo entry and then applies. applyTimelineSplit
 * relies on that entry being there already; it replaces the tracks, synchronizes linked audio from
 * the clips before and after, and leaves selection and playhead to finishSplitSelection. Where
 * both halves exist the right one gets a new id, so a map from old to new ids carries annotation
 * sources over.
 */
#include "editor/timeline/timeline_split.h"

#include "editor/clips/camera_track_commit.h"
#include "editor/model/timeline/timeline_clip_lists.h"
#include "editor/model/captions/caption_word_trim.h"
#include "editor/model/audio/linked_camera_audio.h"
#include "editor/model/audio/linked_screen_audio.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/model/timeline/timeline_rebase.h"
#include "editor/editing_context/timeline_selection.h"
#include "project/timeline_queries.h"

#include "core/finite_number.h"

#include <algorithm>

namespace frambolt {

namespace {

constexpr double kEdgeTolerance = 0.0001;
// Puts the playhead 1 ms inside the right half, clear of the edge both halves share.
constexpr double kPlayheadPastSplit = 0.001;

// An absent offset stays absent. A shift of 0 only lifts a negative offset to 0.
std::optional<double> shiftedOffset(const std::optional<double>& offset, double by)
{
    if (!offset)
        return std::nullopt;
    return std::max(*offset + by, 0.0);
}

// How far the span start…end lies from the range from…to (0 when they touch or overlap).
double distanceToRange(double start, double end, double from, double to)
{
    return std::max({0.0, from - end, start - to});
}

double overlapLength(double start, double end, double from, double to)
{
    return std::max(0.0, std::min(end, to) - std::max(start, from));
}

bool isReadable(const ZelAnnotation& record)
{
    return deserializeAnnotation(record).has_value();
}

// The stored list of one half: its readable annotations, and the unreadable records of the
// segment whose stored start lies in that half.
std::vector<ZelAnnotation> storedHalfAnnotations(const std::vector<EditorAnnotation>& half,
                                                 const std::vector<ZelAnnotation>& stored,
                                                 double splitTime, bool isLeft)
{
    std::vector<ZelAnnotation> previous;
    previous.reserve(stored.size());
    for (const ZelAnnotation& record : stored) {
        // A record without a stored start counts as starting at 0, and one exactly at the split
        // belongs to the right. With a split at 5, an unreadable record at 7 is passed on for the
        // right half only, so it is not duplicated; readable ones are passed on for both.
        const bool startsLeft = record.startTime.value_or(0) < splitTime;
        if (startsLeft == isLeft || isReadable(record))
            previous.push_back(record);
    }
    return keepingUnreadableAnnotations(serializeAnnotations(half), previous);
}

} // namespace

// Returns the clip unchanged, two pieces, or a single shortened piece, so callers must check the
// count. A piece below minimumDuration is dropped: with a minimum of 0.1, a clip from 0 to 4 cut
// at 0.05 gives only the part from 0.05 to 4.
std::vector<TimelineClip> splitTimelineClipIfNeeded(const TimelineClip& clip, double time,
                                                    double minimumDuration,
                                                    std::optional<QUuid> leftLinkedClipID,
                                                    std::optional<QUuid> rightLinkedClipID)
{
    const double s = clip.startTime;
    const double e = s + std::max(clip.duration, minimumDuration);
    const double leftLength = time - s;
    const double rightLength = e - time;
    // The end was widened to minimumDuration, so the lengths are also checked against the real
    // duration. A 0.02 s clip with a minimum of 0.1 and a cut at 0.05 lies inside the widened
    // range, but its left part would be longer than the clip, so it comes back whole. The negated
    // form also returns the clip for a NaN time.
    if (!(s + kEdgeTolerance < time && time < e - kEdgeTolerance &&
          leftLength < clip.duration - kEdgeTolerance &&
          rightLength < clip.duration - kEdgeTolerance))
        return {clip};
    const double rate = clampedPlaybackRate(clip.zoomPlaybackRate);
    TimelineClip base = clip;
    base.zoomPlaybackRate = rate;
    if (base.zoomReferenceStartOffset)
        base.zoomReferenceStartOffset = std::max(*base.zoomReferenceStartOffset, 0.0);
    if (base.zoomReferenceDuration)
        base.zoomReferenceDuration = std::max(*base.zoomReferenceDuration, kMinimumClipExtent);
    base.audioVolume = clampedToUnit(clip.audioVolume);

    std::vector<TimelineClip> pieces;
    if (leftLength >= minimumDuration) {
        TimelineClip left = base;
        left.duration = leftLength;
        left.sourceStartOffset = std::max(clip.sourceStartOffset, 0.0);
        left.appliedAudioSourceStartOffset = shiftedOffset(clip.appliedAudioSourceStartOffset, 0);
        left.linkedClipID = leftLinkedClipID ? leftLinkedClipID : clip.linkedClipID;
        pieces.push_back(std::move(left));
    }
    if (rightLength >= minimumDuration) {
        TimelineClip right = base;
        // The original id stays in use exactly once: on the left piece, or here when the left one
        // was dropped.
        right.id = pieces.empty() ? clip.id : QUuid::createUuid();
        right.startTime = time;
        right.duration = rightLength;
        // Timeline seconds become source seconds through the rate: with an offset of 3, rate 2 and
        // 2 s to the left of the cut, the right piece starts at 7 in the source.
        right.sourceStartOffset = std::max(clip.sourceStartOffset + leftLength * rate, 0.0);
        right.appliedAudioSourceStartOffset =
            shiftedOffset(clip.appliedAudioSourceStartOffset, leftLength * rate);
        right.linkedClipID = rightLinkedClipID ? rightLinkedClipID : clip.linkedClipID;
        pieces.push_back(std::move(right));
    }
    if (pieces.empty())
        return {clip};
    return pieces;
}

std::optional<SplitTarget> splitTargetScreenClipAtPlayhead(const TimelineEditingContext& context,
                                                           double minimumDuration)
{
    const std::vector<TimelineClip> segments = segmentsWithoutLooks(context.timeline());
    if (segments.empty())
        return std::nullopt;
    const EditorTimelineState& state = context.state();
    const TimelineClip* candidate = nullptr;
    // A selected screen clip is taken even when the playhead is outside it, and the range check
    // below then refuses; there is no fallback to the clip under the playhead. That lookup runs
    // only if no selected segment was found and neither a camera nor an audio clip is selected.
    if (const auto& selected = state.selection.selectedScreenClipID)
        candidate = findClip(segments, *selected);
    // Declared outside the block because candidate may point into it.
    std::vector<TimelineClip> sorted;
    if (!candidate && !state.selection.selectedCameraClipID &&
        !state.selection.selectedAudioClipID) {
        sorted = segments;
        sortClipsByStart(sorted);
        candidate = timelineClipAt(state.playbackTime, sorted, kPlayheadLookupTolerance);
    }
    if (!candidate)
        return std::nullopt;
    // The index must count in track order, not in the sorted copy, since the caller uses it on its
    // own list of segments.
    const auto found = std::ranges::find(segments, candidate->id, &TimelineClip::id);
    if (found == segments.end())
        return std::nullopt;
    const double t = state.playbackTime;
    const double s = found->startTime;
    const double e = s + std::max(found->duration, minimumDuration);
    // Both halves must be longer than the minimum: with 0.5, a segment from 0 to 4 can be split
    // only between 0.5 and 3.5, both excluded.
    if (!(s + minimumDuration < t && t < e - minimumDuration))
        return std::nullopt;
    return SplitTarget{*found, int(found - segments.begin()), t};
}

EditorAnnotation remappedAnnotationSourceClipID(EditorAnnotation annotation,
                                                const QHash<QUuid, QUuid>& map)
{
    if (!annotation.sourceClipID)
        return annotation;
    const auto entry = map.constFind(*annotation.sourceClipID);
    if (entry != map.constEnd())
        annotation.sourceClipID = *entry;
    return annotation;
}

// Cuts each annotation at the split and at the clip's ends. With a clip from 0 to 10 split at 4,
// an annotation from 3 to 6 is asked for as 3 to 4 on the left and 4 to 6 on the right. Each
// annotation ends up on at least one side.
AnnotationSplit partitionAnnotationsForSplit(const std::vector<EditorAnnotation>& annotations,
                                             double clipStart, double splitTime, double clipEnd,
                                             const QHash<QUuid, QUuid>& rightSourceClipIDMap,
                                             double timelineDuration)
{
    const double a = clipStart;
    const double t = splitTime;
    const double b = clipEnd;
    AnnotationSplit split;
    for (const EditorAnnotation& annotation : annotations) {
        const AnnotationResolvedTiming timing =
            resolvedAnnotationTiming(annotation, timelineDuration);
        std::optional<EditorAnnotation> left = annotationPiece(
            annotation, timing.start, std::max(a, timing.start), std::min(timing.end, t));
        std::optional<EditorAnnotation> right = annotationPiece(
            annotation, timing.start, std::max(t, timing.start), std::min(timing.end, b));
        // Two survivors need different ids, and the left keeps the original. A right piece that
        // survives alone keeps it too.
        if (left && right)
            right->id = QUuid::createUuid();
        if (left)
            split.left.push_back(std::move(*left));
        if (right)
            split.right.push_back(
                remappedAnnotationSourceClipID(std::move(*right), rightSourceClipIDMap));
        if (left || right)
            continue;
        // Nothing survives a cut: the annotation stays whole on one side.
        const double leftPart = overlapLength(timing.start, timing.end, a, t);
        const double rightPart = overlapLength(timing.start, timing.end, t, b);
        // The larger overlap wins and an equal one goes left. Without overlap the nearer side
        // wins: for a clip from 0 to 10 split at 4, an annotation from 11 to 12 is 7 s from the
        // left half and 1 s from the right, so it goes right.
        const bool goesLeft =
            leftPart != rightPart
                ? leftPart > rightPart
                : leftPart > 0 || distanceToRange(timing.start, timing.end, a, t) <=
                                      distanceToRange(timing.start, timing.end, t, b);
        if (goesLeft)
            split.left.push_back(annotation);
        else
            split.right.push_back(remappedAnnotationSourceClipID(annotation, rightSourceClipIDMap));
    }
    sortAnnotationsInTimelineOrder(split.left);
    sortAnnotationsInTimelineOrder(split.right);
    return split;
}

bool splitSelectedScreenClipAtPlayhead(TimelineEditingContext& context)
{
    std::vector<TimelineClip> screenClips = screenSegments(context.timeline());
    const std::optional<SplitTarget> target =
        splitTargetScreenClipAtPlayhead(context, kMinimumScreenSplitHalf);
    if (!target)
        return false;
    // A reference into screenClips, valid for reading the unsplit segment only until the left half
    // is moved into this slot below.
    const TimelineClip& c = screenClips[target->index]; // with its look
    const double t = target->splitTime;
    const double leftLength = t - c.startTime;
    const double rate = clampedPlaybackRate(c.zoomPlaybackRate);
    const double end = c.startTime + std::max(c.duration, kMinimumScreenSplitHalf);
    if (leftLength < kMinimumScreenSplitHalf || end - t < kMinimumScreenSplitHalf)
        return false;
    const QUuid rightID = QUuid::createUuid();

    // Offline camera clips are split like any other: a missing file may come back.
    std::vector<TimelineClip> cameraClips;
    if (const TimelineTrack* camera = firstTrack(context.timeline(), TimelineTrackKind::camera))
        cameraClips = previousTrackClips(*camera);
    // Maps each split clip to its right half, so annotations on the right that name the segment or
    // a cut camera clip as their source follow the new id.
    QHash<QUuid, QUuid> rightSourceMap{{c.id, rightID}};
    std::vector<TimelineClip> newCameraClips;
    newCameraClips.reserve(cameraClips.size() + 1);
    const std::vector<TimelineClip> segments = segmentsWithoutLooks(screenClips);
    for (const TimelineClip& clip : cameraClips) {
        const TimelineClip* segment = screenSegment(clip, segments);
        const bool crosses =
            clip.startTime + kEdgeTolerance < t &&
            t < clip.startTime + std::max(clip.duration, kMinimumClipSplitPiece) - kEdgeTolerance;
        // A camera clip that spans the split but belongs to another segment, or to none, stays
        // whole.
        if (!crosses || !segment || segment->id != c.id) {
            newCameraClips.push_back(clip);
            continue;
        }
        std::vector<TimelineClip> pieces =
            splitTimelineClipIfNeeded(clip, t, kMinimumClipSplitPiece);
        // Only with two pieces does the right one have a new id; a single piece keeps the old one
        // and needs no mapping.
        if (pieces.size() == 2)
            rightSourceMap.insert(clip.id, pieces[1].id);
        std::ranges::move(pieces, std::back_inserter(newCameraClips));
    }

    const ZelEditorState segmentState = context.editorState(c);
    const AnnotationSplit split = partitionAnnotationsForSplit(
        editorAnnotations(segmentState, context.annotationLayout()), c.startTime, t, end,
        rightSourceMap, context.timelineDuration());
    // Both halves start from the segment's full state and differ only in their annotations.
    ZelEditorState leftState = segmentState;
    leftState.annotations = storedHalfAnnotations(split.left, segmentState.annotations, t, true);
    ZelEditorState rightState = segmentState;
    rightState.annotations = storedHalfAnnotations(split.right, segmentState.annotations, t, false);

    // Both halves keep the whole segment's zoom reference length, and only the start moves.
    // Without a stored reference, a 10 s segment at rate 1 split after 4 s gives starts of 0 and
    // 4, each with a length of 10.
    const double referenceDuration =
        std::max(c.zoomReferenceDuration.value_or(std::max(c.duration, kMinimumClipExtent)),
                 kMinimumClipExtent);
    const double referenceStart = std::min(std::max(c.zoomReferenceStartOffset.value_or(0), 0.0),
                                           std::max(referenceDuration - kMinimumClipExtent, 0.0));
    TimelineClip left = c;
    left.duration = leftLength;
    left.sourceStartOffset = std::max(c.sourceStartOffset, 0.0);
    left.zoomPlaybackRate = rate;
    left.appliedAudioSourceStartOffset = shiftedOffset(c.appliedAudioSourceStartOffset, 0);
    // The right half is copied from the left below, so neither half keeps the link.
    left.linkedClipID.reset();
    left.zoomReferenceStartOffset = referenceStart;
    left.zoomReferenceDuration = referenceDuration;
    left.audioVolume = clampedToUnit(c.audioVolume);
    left.editorState = std::move(leftState);
    TimelineClip right = left;
    right.id = rightID;
    right.startTime = t;
    right.duration = end - t;
    right.sourceStartOffset = std::max(c.sourceStartOffset + leftLength * rate, 0.0);
    right.appliedAudioSourceStartOffset =
        shiftedOffset(c.appliedAudioSourceStartOffset, leftLength * rate);
    right.zoomReferenceStartOffset = std::max(referenceStart + leftLength * rate, 0.0);
    right.editorState = std::move(rightState);

    screenClips[target->index] = std::move(left);
    screenClips.insert(screenClips.begin() + target->index + 1, std::move(right));
    // Comes after the last refusal and before the first change, so a split that does not happen
    // adds no undo entry.
    pushTimelineUndoEntry(context);
    applyTimelineSplit(context, std::move(screenClips), std::move(newCameraClips), rightID, t);
    return true;
}

// Does nothing, not even a save, when there is no screen track. cameraClips is used only if a
// camera track exists.
void applyTimelineSplit(TimelineEditingContext& context, std::vector<TimelineClip> screenClips,
                        std::vector<TimelineClip> cameraClips, const QUuid& selectingScreenClipID,
                        double splitTime)
{
    EditorTimelineState& state = context.state();
    if (!firstTrack(state.editorTimeline, TimelineTrackKind::screen))
        return;
    // Built on the timeline taken out of the state and put back in one assignment; the caller
    // has recorded it for undo.
    TimelineProject project = std::move(state.editorTimeline);
    TimelineTrack* screen = firstTrack(project, TimelineTrackKind::screen);
    // Copied before the track is overwritten, because the audio synchronization needs the clips
    // from both before and after.
    std::vector<TimelineClip> previousScreenClips = segmentsWithoutLooks(screen->clips);
    sortClipsByStart(previousScreenClips);
    std::vector<TimelineClip> previousCameraClips;
    if (const TimelineTrack* camera = firstTrack(project, TimelineTrackKind::camera))
        previousCameraClips = previousTrackClips(*camera);

    screen->clips = normalizedContiguousScreenClips(std::move(screenClips));
    const std::vector<TimelineClip> updatedScreenClips = segmentsWithoutLooks(screen->clips);
    const LinkedAudioMedia& media = context.services().media;
    synchronizeLinkedScreenAudioTrack(project, previousScreenClips, updatedScreenClips, media);
    // Looked up again rather than kept from above, since the synchronization in between was handed
    // the project to work on.
    if (TimelineTrack* camera = firstTrack(project, TimelineTrackKind::camera)) {
        camera->clips = constrainedCameraClips(cameraClips, updatedScreenClips);
        const std::vector<TimelineClip> updatedCameraClips = camera->clips;
        synchronizeLinkedCameraAudioTrack(project, previousCameraClips, updatedCameraClips, media);
    }
    // Must precede the selection step, which works on the state through the context; until here
    // the state's timeline is moved from.
    state.editorTimeline = std::move(project);

    finishSplitSelection(context, selection::Screen{selectingScreenClipID},
                         findClip(updatedScreenClips, selectingScreenClipID), splitTime);
    context.runSaveChain();
}

void finishSplitSelection(TimelineEditingContext& context,
                          const EditorTimelineSelectionTarget& target,
                          const TimelineClip* selectedClip, double splitTime)
{
    const TimelineEditingContext::SelectionWrite selectionWrite(context);
    // Copied first, so the playhead range below does not depend on the caller's pointer staying
    // valid through the selection calls.
    const std::optional<TimelineClip> clip =
        selectedClip ? std::optional(*selectedClip) : std::nullopt;
    selectTimelineClip(context, target, false);
    EditorTimelineState& state = context.state();
    state.selection.selectedAnnotationID.reset();
    state.pointer.hoveredPreviewLayerTarget.reset();
    synchronizeSelectionAfterTimelineMutation(context);

    const double lo = (clip ? clip->startTime : splitTime) + kEdgeTolerance;
    const double hi =
        clip ? clip->startTime + std::max(clip->duration, kMinimumClipExtent) - kEdgeTolerance
             : splitTime + kMinimumClipExtent - kEdgeTolerance;
    // For a right half from 4 to 10 split at 4, the playhead lands at 4.001. If the clip is so
    // short that hi falls below lo, lo wins, which keeps the playhead past the clip's start.
    context.setPlaybackTime(
        std::min(std::max(hi, lo), std::max(splitTime + kPlayheadPastSplit, lo)), true);
}

} // namespace frambolt
