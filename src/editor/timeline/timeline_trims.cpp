/*
 * Turns a requested range, or the playhead position, into new timings for a clip or annotation and
 * carries along what depends on them. A playhead command first resolves the selected item into a
 * closure; an empty result means nothing would change, otherwise an undo entry is pushed and the
 * closure calls one of the apply functions. Those find the item by ID in a copied list, clamp the
 * range, adjust dependent data such as captions, and then hand the list to the track's commit or
 * replace the live annotations. The editing context is the only state they share, so an unknown ID
 * leaves it untouched.
 */
#include "editor/timeline/timeline_trims.h"
#include "editor/model/look/zoom_keyframe_fields.h"

#include "editor/clips/camera_track_commit.h"
#include "editor/clips/clip_source_durations.h"
#include "editor/timeline/audio_split.h"
#include "editor/editing_context/caption_retiming.h"
#include "editor/model/captions/caption_word_trim.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/model/timeline/timeline_rebase.h"
#include "project/timeline_queries.h"
#include "render/zoom_keyframes.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <functional>

namespace frambolt {

namespace {

// Differences up to this many seconds count as no change, on the timeline and in the source alike,
// so rounding alone does not cause a commit.
constexpr double kTrimTolerance = 0.0001;

// In source seconds, before the playback rate is applied; the second value is a length, not an
// out-point.
struct SourceRange {
    double inPoint = 0;
    double length = 0;
};

// The in-point and length a trim to trimStart … trimEnd of a source of `sourceDuration`
// seconds gives at a clamped rate.
SourceRange trimmedSourceRange(double sourceDuration, double rate, double trimStart, double trimEnd)
{
    // The in-point is clamped first and leaves room for the shortest allowed length m, then the
    // end is pushed at least m past it. With s = 10 and m = 0.5, a request for 9.8 … 9.9 gives a =
    // 9.5, e = 10 and a length of 0.5. A source shorter than the minimum makes m = s, so it is
    // kept whole from 0.
    const double s = sourceDuration;
    const double m = std::min(s, minimumSourceDuration(rate));
    const double a = std::min(std::max(s - m, 0.0), std::max(trimStart, 0.0));
    const double e = std::min(s, std::max(trimEnd, a + m));
    return {a, std::max(e - a, m)};
}

// The zoom of a segment whose reference start moved later to `referenceStart`: keyframes
// before it are dropped, animations that would start before it shortened.
ZelEditorState zoomTrimmedState(ZelEditorState state, const TimelineClip& baseClip,
                                double referenceStart, double referenceDuration,
                                double updatedDuration, const QString& canvasRatioRawValue)
{
    std::vector<ZelZoomKeyframe> kept;
    for (ZelZoomKeyframe keyframe : normalizedZoomKeyframes(
             state.mediaZoomKeyframes, referenceDuration)) {
        // Keyframe times stay in the reference's own time and are not shifted, because the clip
        // stores the new start as an offset into that reference.
        if (referenceStart > keyframe.time + kTrimTolerance)
            continue;
        // A keyframe's time is where its animation ends. With the reference starting at 2, a
        // keyframe at 2.5 with a 0.8 s animation would begin at 1.7, so the animation is cut to
        // 0.5 s; one at 1.5 has already been dropped.
        keyframe.animationDuration = std::min(std::max(keyframe.time - referenceStart, 0.0),
                                              std::max(keyframe.animationDuration, 0.0));
        kept.push_back(keyframe);
    }
    state.canvasRatioRawValue = canvasRatioRawValue;
    kept = normalizedZoomKeyframes(std::move(kept), referenceDuration);
    // With no keyframe left, the defaults are computed for the trimmed clip length. Otherwise the
    // single-value zoom fields follow the last keyframe, measured against the reference duration,
    // and it must be read before the list is moved into the state.
    if (kept.empty()) {
        resetZoomFields(state, updatedDuration);
    } else {
        applyZoomKeyframeFields(state, kept.back(), referenceDuration);
        state.mediaZoomKeyframes = std::move(kept);
    }
    return state;
}

// What a trim-to-playhead command would do, or nothing.
using PlayheadTrim = std::function<void(TimelineEditingContext&)>;

// Works out the trim without applying it, so the availability test and the command share one
// decision. A playhead outside the clip is clamped: before the start, a start trim changes
// nothing, while past the end it leaves only the minimum extent; an end trim behaves the other way
// round.
std::optional<PlayheadTrim> clipPlayheadTrim(const TimelineClip& clip, TrimEdge edge,
                                             double playhead, TimelineTrackKind kind)
{
    const double s = clip.startTime;
    const double d = clip.duration;
    const double end = s + std::max(d, kMinimumClipExtent);
    const double rate = clampedPlaybackRate(clip.zoomPlaybackRate);
    const QUuid id = clip.id;
    double cut = 0;       // timeline seconds removed at the start
    double newStart = s;  // timeline start afterwards
    double newLength = d; // timeline length afterwards
    if (edge == TrimEdge::start) {
        newStart = std::min(end - kMinimumClipExtent, std::max(s, playhead));
        cut = std::max(newStart - s, 0.0);
        newLength = std::max(end - newStart, kMinimumClipExtent);
        // The length is tested too, because a clip shorter than the minimum extent is treated as
        // reaching that extent and would grow even with nothing cut.
        if (cut <= kTrimTolerance && std::abs(newLength - d) <= kTrimTolerance)
            return std::nullopt;
    } else {
        const double newEnd = std::min(end, std::max(s + kMinimumClipExtent, playhead));
        newLength = std::max(newEnd - s, kMinimumClipExtent);
        if (std::abs(newLength - d) <= kTrimTolerance)
            return std::nullopt;
    }
    // Timeline seconds become source seconds through the rate. For a clip at 10 … 20 with rate 2
    // and source offset 5, a start trim at playhead 13 cuts 3 s and gives 5 + 3 * 2 = 11. For an
    // end trim the cut is 0, so the in-point stays.
    const double trimStart = clip.sourceStartOffset + cut * rate;
    const double trimEnd = edge == TrimEdge::start
                               ? clip.sourceStartOffset + screenClipSourceDuration(clip)
                               : clip.sourceStartOffset + newLength * rate;
    // The closures hold copies of the clip and the numbers, so they do not depend on the caller's
    // clip staying alive. The source duration is requested inside them, which means that merely
    // testing availability does not ask for it.
    switch (kind) {
    case TimelineTrackKind::screen:
        return [=](TimelineEditingContext& context) {
            applyTrimRangeToScreenClip(context, id, sourceDurationForTrim(clip), trimStart, trimEnd,
                                       true);
            // Must follow the trim, since it works on the clip as stored in the context, looked up
            // again by ID.
            refreshStoredEditorStateForScreenClipIfNeeded(context, id);
        };
    case TimelineTrackKind::camera:
        return [=](TimelineEditingContext& context) {
            applyTrimRangeToCameraClip(context, id, sourceDurationForCameraClip(clip), trimStart,
                                       trimEnd, true);
        };
    default:
        // Audio is placed on the timeline as well as in its source, so it gets a start and a
        // length instead of a source range. The cut is added without the rate: one timeline second
        // is one source second here.
        return [=](TimelineEditingContext& context) {
            applyTimelineTrimToAudioClip(context, id, sourceDurationForAudioClip(clip), newStart,
                                         newLength, clip.sourceStartOffset + cut, true);
        };
    }
}

// The first selected item found decides, in the order screen, camera, audio, annotation. If that
// clip has nothing to trim the result is empty and later kinds are not tried; a camera ID that
// matches no clip falls through to the next kind.
std::optional<PlayheadTrim> playheadTrim(const TimelineEditingContext& context, TrimEdge edge)
{
    const EditorTimelineState& state = context.state();
    const double playhead = state.playbackTime;
    if (const auto screen = context.selectedScreenClip())
        return clipPlayheadTrim(*screen, edge, playhead, TimelineTrackKind::screen);
    if (const auto& cameraID = state.selection.selectedCameraClipID) {
        const auto clips = editorCameraClips(context.timeline());
        if (const TimelineClip* camera = findClip(clips, *cameraID))
            return clipPlayheadTrim(*camera, edge, playhead, TimelineTrackKind::camera);
    }
    if (const auto audio = context.selectedAudioClip())
        return clipPlayheadTrim(*audio, edge, playhead, TimelineTrackKind::audio);
    const auto annotation = context.selectedAnnotation();
    if (!annotation)
        return std::nullopt;
    // The timeline length and the resolved timing are taken now and reused by the closure, so the
    // closure should run before the timeline changes again.
    const double total = context.timelineDuration();
    const AnnotationResolvedTiming timing = resolvedAnnotationTiming(*annotation, total);
    double trimStart = timing.start;
    double trimEnd = timing.end;
    // The moving edge stops the shortest span away from the fixed one. For an annotation at 4 … 6
    // and the playhead at 5, a start trim gives 5 … 6 and an end trim 4 … 5; with the playhead
    // before 4 a start trim has nothing to do.
    if (edge == TrimEdge::start) {
        trimStart =
            std::min(timing.end - kShortestAnnotationSpan, std::max(timing.start, playhead));
        if (std::abs(trimStart - timing.start) <= kTrimTolerance)
            return std::nullopt;
    } else {
        trimEnd = std::min(timing.end, std::max(timing.start + kShortestAnnotationSpan, playhead));
        if (std::abs(trimEnd - timing.end) <= kTrimTolerance)
            return std::nullopt;
    }
    const QUuid id = annotation->id;
    return [=](TimelineEditingContext& context) {
        applyTrimRangeToAnnotation(context, id, total, trimStart, trimEnd, true);
    };
}

} // namespace

// Copies one keyframe into the single-value zoom fields and leaves the keyframe list to the
// caller. The duration must be positive and in the same time base as the keyframe: a time of 3 in
// a duration of 12 puts the end of the zoom-in at 0.25. The zoom-out start of 1 lies at the very
// end.
void applyZoomKeyframeFields(ZelEditorState& state, const ZelZoomKeyframe& last, double duration)
{
    state.mediaZoomPercent = last.zoomPercent;
    state.mediaZoomAnchorX = last.anchorX;
    state.mediaZoomAnchorY = last.anchorY;
    state.mediaZoomTransitionInEndNormalized = std::clamp(last.time / duration, 0.0, 1.0);
    state.mediaZoomTransitionOutStartNormalized = 1;
    state.mediaZoomAnimationDuration = std::max(last.animationDuration, 0.0);
    state.mediaZoomAnimationTimingRawValue = last.animationTimingRawValue;
    state.mediaZoomOffsetX = last.offsetX;
    state.mediaZoomOffsetY = last.offsetY;
    state.mediaZoomRotationXDegrees = last.rotationXDegrees;
    state.mediaZoomRotationYDegrees = last.rotationYDegrees;
    state.mediaZoomRotationZDegrees = last.rotationZDegrees;
    state.mediaZoomPerspectiveAmount = last.perspectiveAmount;
}

std::pair<double, double> defaultZoomTransitionNormalizedBounds(double clipDuration)
{
    // NaN is tested separately because std::max with NaN as its first argument returns NaN.
    const double d =
        std::isnan(clipDuration) ? kMinimumClipExtent : std::max(clipDuration, kMinimumClipExtent);
    if (d < 2)
        return {0.5, 0.5};
    // A 4 s clip gives 0.25 and 0.75. At exactly 2 s both are 0.5, which joins the result for
    // shorter clips without a jump.
    const double inEnd = std::clamp(1 / d, 0.0, 1.0);
    const double outStart = std::clamp((d - 1) / d, 0.0, 1.0);
    return {inEnd, std::max(outStart, inEnd)};
}

// Touches zoom fields only. Annotations and the canvas ratio in the same state survive, which the
// screen trim needs because it shifts the annotations after the zoom has been reset.
void resetZoomFields(ZelEditorState& state, double clipDuration)
{
    const auto [inEnd, outStart] = defaultZoomTransitionNormalizedBounds(clipDuration);
    state.mediaZoomKeyframes.clear();
    state.mediaZoomPercent = 100;
    state.mediaZoomAnchorX = 0.5;
    state.mediaZoomAnchorY = 0.5;
    state.mediaZoomTransitionInEndNormalized = inEnd;
    state.mediaZoomTransitionOutStartNormalized = outStart;
    state.mediaZoomAnimationDuration = 0.8;
    state.mediaZoomAnimationTimingRawValue = QStringLiteral("easeInOut");
    state.mediaZoomOffsetX = 0;
    state.mediaZoomOffsetY = 0;
    state.mediaZoomRotationXDegrees = 0;
    state.mediaZoomRotationYDegrees = 0;
    state.mediaZoomRotationZDegrees = 0;
    state.mediaZoomPerspectiveAmount = 0.5;
}

// Two versions of the clip are in play: c is the live one, b the one the trim is measured from.
// New values are derived from b, so repeated drag steps do not add up, and the result is compared
// with c to see whether anything must be committed.
void applyTrimRangeToScreenClip(TimelineEditingContext& context, const QUuid& clipID,
                                double sourceDuration, double trimStart, double trimEnd,
                                bool shouldAutosave, const std::optional<TimelineClip>& baseClip,
                                const std::optional<std::vector<EditorAnnotation>>& baseAnnotations,
                                const std::optional<std::vector<TimelineClip>>& baseCameraClips)
{
    std::vector<TimelineClip> clips = screenSegments(context.timeline());
    const auto current = std::ranges::find(clips, clipID, &TimelineClip::id);
    if (current == clips.end())
        return;
    const TimelineClip& c = *current;
    // A copy rather than a reference, since it is still needed for the commit options after the
    // list entry has been overwritten.
    const TimelineClip b = baseClip ? *baseClip : c;
    TimelineClip u = b;
    const double rate = clampedPlaybackRate(b.zoomPlaybackRate);
    const SourceRange range = trimmedSourceRange(sourceDuration, rate, trimStart, trimEnd);
    u.sourceStartOffset = range.inPoint;
    u.duration = screenClipTimelineDuration(range.length, rate);

    // In source seconds. The applied audio offset follows the in-point both ways, while the zoom
    // reference uses only the forward part. Moving the in-point from 5 to 8 gives 3 for both;
    // moving it from 5 to 2 gives -3 and 0, so the reference start stays.
    const double delta = range.inPoint - b.sourceStartOffset;
    const double laterBy = std::max(delta, 0.0);
    if (std::abs(delta) > kTrimTolerance && b.appliedAudioSourceStartOffset)
        u.appliedAudioSourceStartOffset = std::max(*b.appliedAudioSourceStartOffset + delta, 0.0);

    EditorTimelineState& state = context.state();
    const bool isOwner = context.ownerScreenClipID() == b.id;
    ZelEditorState look = context.editorState(b);
    if (baseAnnotations)
        look.annotations =
            keepingUnreadableAnnotations(serializeAnnotations(*baseAnnotations), look.annotations);
    // The look to be written back, if any. A clip that is not the owner and has no look of its own
    // stays without one, unless the zoom trim below has to create it.
    std::optional<ZelEditorState> working =
        baseAnnotations || isOwner ? std::optional(look) : b.editorState.toOptional();

    const bool hasReference = b.zoomReferenceStartOffset || b.zoomReferenceDuration;
    if (hasReference || !look.mediaZoomKeyframes.empty()) {
        // Without a stored reference, the clip's base length becomes the reference, starting at 0.
        // A 12 s clip with keyframes whose in-point moves 3 s later thus gets start 3 and duration
        // 12, and the keyframe times keep their meaning. The start always stays the minimum extent
        // short of the reference's end.
        const double referenceDuration =
            std::max(b.zoomReferenceDuration.value_or(std::max(b.duration, kMinimumClipExtent)),
                     kMinimumClipExtent);
        const double limit = std::max(referenceDuration - kMinimumClipExtent, 0.0);
        const double oldStart = !b.zoomReferenceStartOffset || *b.zoomReferenceStartOffset < 0
                                    ? 0.0
                                    : std::min(*b.zoomReferenceStartOffset, limit);
        // The in-point change is in source seconds already, the reference's own unit.
        const double newStart = std::min(limit, std::max(oldStart + laterBy, 0.0));
        u.zoomReferenceStartOffset = newStart;
        u.zoomReferenceDuration = referenceDuration;
        if (laterBy > kTrimTolerance)
            working = zoomTrimmedState(working ? *working : look, b, newStart, referenceDuration,
                                       u.duration, state.canvasRatioRawValue());
    }

    if (working) {
        // The owner clip's annotations live in the editor state, so they are read from there, or
        // from the drag's base list, and written back there; other clips keep theirs in their
        // stored look.
        const std::vector<EditorAnnotation> annotations =
            isOwner ? baseAnnotations.value_or(state.annotations)
                    : editorAnnotations(*working, context.annotationLayout());
        // The shift must start from the clip the annotations currently match: base annotations
        // match the base clip, while live ones have already followed earlier steps and match the
        // live clip.
        const TimelineClip& previous = baseAnnotations ? b : c;
        std::vector<EditorAnnotation> shifted =
            shiftingScreenOwnedAnnotationsAfterSourceTrim(annotations, b.id, previous, u, rate);
        std::vector<ZelAnnotation> stored = serializeAnnotations(shifted);
        // Compared in stored form, so the live list is replaced only when the shift changed
        // something that would be saved.
        if (stored != serializeAnnotations(annotations)) {
            working->annotations =
                keepingUnreadableAnnotations(std::move(stored), working->annotations);
            if (isOwner)
                replaceLiveAnnotations(context, std::move(shifted));
        }
        u.editorState = std::move(working);
    }
    // Compared with the live clip, not the base: dragging back to the starting point still has to
    // commit, because the live clip was changed by earlier steps.
    if (u == c)
        return;
    *current = std::move(u);
    ScreenTrackCommitOptions options;
    options.shouldAutosave = shouldAutosave;
    options.normalize = true;
    // The commit receives the clip as it was before the trim, along with the drag's base camera
    // clips when given, as the starting point for what depends on it.
    options.screenTrimContext = ScreenClipTrimDependencyContext{clipID, b, baseCameraClips};
    applyScreenTrackClips(context, std::move(clips), options);
}

// Follows the screen trim without its zoom and look handling, and always starts from the live
// clip.
void applyTrimRangeToCameraClip(TimelineEditingContext& context, const QUuid& clipID,
                                double sourceDuration, double trimStart, double trimEnd,
                                bool shouldAutosave)
{
    std::vector<TimelineClip> clips = editorCameraClips(context.timeline());
    const auto found = std::ranges::find(clips, clipID, &TimelineClip::id);
    if (found == clips.end())
        return;
    const TimelineClip before = *found;
    const double rate = clampedPlaybackRate(before.zoomPlaybackRate);
    const SourceRange range = trimmedSourceRange(sourceDuration, rate, trimStart, trimEnd);
    const double length = screenClipTimelineDuration(range.length, rate);
    // Leaves before captions are rewritten or the track is committed, so a trim that changes
    // nothing does not save either.
    if (std::abs(before.sourceStartOffset - range.inPoint) <= kTrimTolerance &&
        std::abs(before.duration - length) <= kTrimTolerance)
        return;
    TimelineClip after = before;
    after.sourceStartOffset = range.inPoint;
    after.duration = length;
    const double delta = range.inPoint - before.sourceStartOffset;
    if (std::abs(delta) > kTrimTolerance && before.appliedAudioSourceStartOffset)
        after.appliedAudioSourceStartOffset =
            std::max(*before.appliedAudioSourceStartOffset + delta, 0.0);

    // The timeline is copied for the rewrite only when some segment holds such captions.
    if (timelineHoldsCaptionOfSource(context, clipID)) {
        // The rewrite needs both timings, so it comes before the new clip is moved into the list,
        // and it is stored before the camera track is committed.
        TimelineProject project = context.timeline();
        SegmentAnnotationRewrite rewrite =
            shiftCaptionAnnotationsAfterSourceTrim(context, project, clipID, before, after, rate);
        storeSegmentAnnotationRewrite(context, std::move(project), std::move(rewrite));
    }
    *found = std::move(after);
    applyCameraTrackClips(context, std::move(clips), shouldAutosave);
}

void applyTimelineTrimToAudioClip(TimelineEditingContext& context, const QUuid& clipID,
                                  double sourceDuration, double startTime, double duration,
                                  double sourceStartOffset, bool shouldAutosave)
{
    std::vector<TimelineClip> clips = standaloneEditorAudioClips(context.timeline());
    const auto found = std::ranges::find(clips, clipID, &TimelineClip::id);
    if (found == clips.end())
        return;
    const double total = context.timelineDuration();
    double inPoint = 0;
    double longest = kMinimumClipExtent;
    // A source shorter than the minimum extent keeps in-point 0 and the minimum length. Otherwise
    // the upper clamp bound cannot be negative, which std::clamp requires, and a NaN offset counts
    // as 0.
    if (!(sourceDuration < kMinimumClipExtent)) {
        const double wanted = std::isnan(sourceStartOffset) ? 0.0 : sourceStartOffset;
        inPoint = std::clamp(wanted, 0.0, sourceDuration - kMinimumClipExtent);
        longest = std::max(sourceDuration - inPoint, kMinimumClipExtent);
    }
    double start = std::max(startTime, 0.0);
    // The length is limited by the timeline left after the start, the source left after the
    // in-point, and the request. With total 20, start 15, 8 s of source left and 9 s requested, it
    // is 5. The start is then pulled back if needed: a start of 25 gets the minimum length, ending
    // at 20.
    const double length = std::min({std::max(total - start, kMinimumClipExtent), longest,
                                    std::max(duration, kMinimumClipExtent)});
    start = std::min(std::max(total - length, 0.0), start);
    const TimelineClip before = *found;
    if (std::abs(start - before.startTime) <= kTrimTolerance &&
        std::abs(inPoint - before.sourceStartOffset) <= kTrimTolerance &&
        std::abs(length - before.duration) <= kTrimTolerance)
        return;
    TimelineClip after = before;
    after.startTime = start;
    after.sourceStartOffset = inPoint;
    after.duration = length;

    // The timeline is copied for the rewrite only when some segment holds such captions.
    if (timelineHoldsCaptionOfSource(context, clipID)) {
        TimelineProject project = context.timeline();
        // The rate is 1.0 because audio source and timeline seconds match in this trim.
        SegmentAnnotationRewrite rewrite =
            shiftCaptionAnnotationsAfterSourceTrim(context, project, clipID, before, after, 1.0);
        storeSegmentAnnotationRewrite(context, std::move(project), std::move(rewrite));
    }
    *found = std::move(after);
    applyStandaloneAudioTrackClips(context, std::move(clips), shouldAutosave);
}

bool applyTrimRangeToAnnotation(TimelineEditingContext& context, const QUuid& annotationID,
                                double timelineDuration, double trimStart, double trimEnd,
                                bool shouldAutosave, WordlessCaptionTrim wordless)
{
    std::vector<EditorAnnotation> annotations = context.state().annotations;
    const auto found = std::ranges::find(annotations, annotationID, &EditorAnnotation::id);
    if (found == annotations.end())
        return false;
    const double total = timelineDuration;
    // The start leaves room for the shortest span before the timeline's end. On a timeline shorter
    // than that span the start becomes 0 and the length is still the shortest span, so it can
    // reach past the total.
    const double start =
        std::min(std::max(total - kShortestAnnotationSpan, 0.0), std::max(trimStart, 0.0));
    const double end = std::min(total, std::max(trimEnd, start + kShortestAnnotationSpan));
    const double length = std::max(end - start, kShortestAnnotationSpan);
    const AnnotationResolvedTiming timing = resolvedAnnotationTiming(*found, total);
    if (std::abs(timing.start - start) <= kTrimTolerance &&
        std::abs(timing.duration - length) <= kTrimTolerance)
        return true;
    // The piece is cut from the old start, so the annotation's content can be matched to the new
    // range. On refusal only the local copy is dropped; the live annotations have not been touched
    // yet.
    if (auto piece = annotationPiece(*found, timing.start, start, start + length))
        *found = std::move(*piece);
    else if (wordless == WordlessCaptionTrim::refuse)
        return false;
    else
        annotations.erase(found); // a caption whose words were all trimmed away
    replaceLiveAnnotations(context, std::move(annotations));
    // Saved after the live list is replaced, so the save sees the trimmed annotation.
    if (shouldAutosave)
        context.runSaveChain();
    return true;
}

bool canTrimSelectedTimelineClipToPlayhead(const TimelineEditingContext& context, TrimEdge edge)
{
    // Runs the same decision as the command and discards the closure, so the two cannot disagree
    // for the same context.
    return playheadTrim(context, edge).has_value();
}

bool trimSelectedTimelineClipToPlayhead(TimelineEditingContext& context, TrimEdge edge)
{
    const std::optional<PlayheadTrim> trim = playheadTrim(context, edge);
    if (!trim)
        return false;
    // Pushed only once a trim is known to exist, so a command that does nothing leaves no empty
    // undo step, and before the closure runs, while the context still holds the untrimmed state.
    pushTimelineUndoEntry(context);
    (*trim)(context);
    return true;
}

} // namespace frambolt
