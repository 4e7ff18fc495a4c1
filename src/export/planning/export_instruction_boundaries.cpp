/*
 * Turns the moments at which a picture changes into cut points, then into back-to-back slices. The
 * two functions for transitions and word captions return loose lists of timeline seconds, unsorted
 * and possibly with duplicates. A caller joins those lists and passes them to
 * annotationInstructionRanges as extra boundaries. That function discards what falls outside the
 * range, sorts the rest, merges near duplicates and builds the slices. No state is kept between
 * calls.
 */
#include "export/planning/export_instruction_boundaries.h"

#include "render/annotation_visibility.h"
#include "render/text/text_word_timing.h"
#include "render/transitions/transition_models.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Lower bound for the step between cuts inside a transition. At 240 frames per second the step
// stays 1/120 s, so a cut falls on every second frame.
constexpr double kShortestFrameStep = 1.0 / 120.0;

bool isHidden(const ZelAnnotation& annotation)
{
    return annotation.isHidden.value_or(false);
}

} // namespace

std::vector<ExportTimeRange>
annotationInstructionRanges(const ExportTimeRange& range,
                            const std::vector<ZelAnnotation>& annotations,
                            const std::vector<TimelineClip>& cameraClips,
                            const std::vector<double>& extraBoundaries, double timelineDuration)
{
    // This test comes first so that an empty range gives no slice, while the fallbacks below
    // return the range as one slice.
    if (!range.duration.isValid() || range.duration <= MediaTime::zero())
        return {};
    const double startS = range.start.seconds();
    const double endS = range.end().seconds();
    // A start or end that is not finite would spoil the clamping and sorting below, so such a
    // range is passed on uncut.
    if ((annotations.empty() && cameraClips.empty()) || !std::isfinite(startS) ||
        !std::isfinite(endS) || endS <= startS)
        return {range};

    std::vector<double> boundaries{startS, endS};
    // Adds both edges of a span that overlaps the range by more than the tolerance, clamped to the
    // range. For the range 2 to 5 s, a span from 1 to 3 s adds 2 and 3, and the result is the
    // slices 2 to 3 and 3 to 5.
    const auto addSpan = [&](double a, double b) {
        if (b > startS + kExportTimeTolerance && a < endS - kExportTimeTolerance) {
            boundaries.push_back(std::clamp(a, startS, endS));
            boundaries.push_back(std::clamp(b, startS, endS));
        }
    };
    for (const ZelAnnotation& annotation : annotations) {
        if (isHidden(annotation))
            continue;
        const auto span = resolvedAnnotationTiming(annotation, timelineDuration);
        addSpan(span.start, span.end);
    }
    for (const TimelineClip& camera : cameraClips) {
        if (camera.isHidden)
            continue;
        // The part before time zero is dropped by moving the start, not the end: a clip at -1 s
        // with duration 4 is taken as 0 to 4 s.
        const double a = std::max(camera.startTime, 0.0);
        addSpan(a, a + std::max(camera.duration, kShortestExportClipSeconds));
    }
    for (double b : extraBoundaries) {
        // Extra boundaries are single points, so one outside the range is dropped. Clamping it
        // would only repeat an edge.
        if (b > startS + kExportTimeTolerance && b < endS - kExportTimeTolerance)
            boundaries.push_back(b);
    }

    std::ranges::sort(boundaries);
    std::vector<double> kept;
    for (double b : boundaries) {
        // Compares with the last boundary kept, so a cluster of nearly equal times leaves its
        // earliest member and no sliver of a slice arises.
        if (kept.empty() || std::abs(b - kept.back()) > kExportTimeTolerance)
            kept.push_back(b);
    }
    if (kept.size() < 2)
        return {range};
    std::vector<ExportTimeRange> slices;
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
        if (kept[i + 1] - kept[i] <= kExportTimeTolerance)
            continue;
        // Both edges are converted on their own and the duration is their difference. Neighbouring
        // slices thus convert the same number for their shared edge and meet exactly; converting
        // the length separately could leave a rounding gap or overlap.
        const MediaTime p = MediaTime::fromSeconds(kept[i]);
        const MediaTime q = MediaTime::fromSeconds(kept[i + 1]);
        slices.push_back({p, q - p});
    }
    if (slices.empty())
        return {range};
    return slices;
}

std::vector<double> annotationTransitionBoundaries(const ZelAnnotation& annotation,
                                                   double timelineDuration, double frameDuration)
{
    const AnnotationTransitionModel model =
        resolvedAnnotationTransitionModel(annotation, timelineDuration);
    // An annotation with practically no length on the timeline has no transition to cut.
    if (model.trimDuration <= kExportTimeTolerance)
        return {};
    const double c = model.transitionInStart;
    const double g = model.transitionOutStart;
    const double d = model.animationDuration;
    const double e = model.trimEnd;
    // Intro and outro last equally long, and each is cut off at the end of the annotation.
    const double inEnd = std::min(c + d, e);
    const double outEnd = std::min(d + g, e);
    std::vector<double> result{c, inEnd, g, outEnd};
    // The lower bound also keeps the loop below finite when the frame duration is zero or
    // negative.
    const double step = std::max(frameDuration, kShortestFrameStep);
    const auto addSteps = [&](double from, double to) {
        // A transition no longer than one step needs just its two edges. The negated comparison
        // also returns when a value is not a number.
        if (!(step < to - from))
            return;
        for (int k = 1;; ++k) {
            // Multiplying from the start avoids the rounding drift of repeated addition. From 1.0
            // to 1.1 s at 1/30 s this adds about 1.033 and 1.067; the third step would hit the
            // end, which is already in the list.
            const double value = from + k * step;
            if (!(value < to - kExportTimeTolerance))
                break;
            result.push_back(value);
        }
    };
    addSteps(c, inEnd);
    addSteps(g, outEnd);
    return result;
}

std::vector<double> annotationWordAnimationBoundaries(const ZelAnnotation& annotation,
                                                      double timelineDuration)
{
    if (isHidden(annotation) || !isWordByWordMode(annotation))
        return {};
    const auto* text = std::get_if<ZelAnnotationGeometry::Text>(&annotation.geometry.shape);
    if (!text)
        return {};
    const auto span = resolvedAnnotationTiming(annotation, timelineDuration);
    const double duration = span.duration;
    // Past this point the duration is positive, which the clamps below need for a valid lower and
    // upper bound.
    if (duration <= kExportTimeTolerance)
        return {};
    const std::vector<CaptionWordTiming> words =
        resolvedWordAnimationTimings(annotation, text->value);
    if (words.empty())
        return {};
    const CaptionWordTiming& last = words.back();
    // Closing time for a last word without an end of its own. It is at least the annotation's
    // duration, so after clamping that word lasts until the annotation ends.
    const double fallbackEnd =
        std::max({duration, last.endSeconds.value_or(last.startSeconds), last.startSeconds});
    std::vector<double> result;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const CaptionWordTiming& word = words[i];
        // A word without an end lasts until the next word starts. With starts at 0, 1 and 2 s, no
        // ends and a duration of 3 s, the ends are 1, 2 and 3.
        const double rawEnd = word.endSeconds        ? *word.endSeconds
                              : i + 1 < words.size() ? words[i + 1].startSeconds
                                                     : fallbackEnd;
        const double ws = std::clamp(word.startSeconds, 0.0, duration);
        // An end before the word's start is raised to the start, so the word shrinks to a point
        // and does not run backwards.
        const double we = std::clamp(std::max(word.startSeconds, rawEnd), ws, duration);
        // Word times count from the start of the annotation, so the span's start moves them onto
        // the timeline: 1 s into an annotation starting at 10 s becomes 11 s. Adjoining words add
        // the same time twice, which the slicing merges.
        result.push_back(span.start + ws);
        result.push_back(span.start + we);
    }
    return result;
}

} // namespace frambolt
