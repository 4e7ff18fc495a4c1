/*
 * Brings the zoom of looks into one form: a clamped, sorted keyframe list, built from the older
 * single zoom when the list is empty. Clips with their own look are converted first, each for its
 * own reference duration. The project's look follows, and clips that share it but need another
 * keyframe time receive their own copy. Results are compared with what was stored, so the returned
 * flag tells a caller whether the project really changed.
 */
#include "project/zoom_keyframe_migration.h"

#include "core/finite_number.h"
#include "core/json.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace frambolt {

namespace {

constexpr double kKeyframeTimeTolerance = 0.0001;
constexpr double kMigrationShortestDuration = 0.05;

// Clamps every field but the time and the timing into its working range.
void clampKeyframeValues(ZelZoomKeyframe& k)
{
    k.zoomPercent = clampNumber(k.zoomPercent, 100, 300);
    k.anchorX = clampNumber(k.anchorX, 0, 1);
    k.anchorY = clampNumber(k.anchorY, 0, 1);
    // Only the lower end is limited; an animation may be longer than the clip.
    k.animationDuration = std::max(k.animationDuration, 0.0);
    k.offsetX = clampNumber(k.offsetX, -800, 800);
    k.offsetY = clampNumber(k.offsetY, -800, 800);
    k.rotationXDegrees = clampNumber(k.rotationXDegrees, -70, 70);
    k.rotationYDegrees = clampNumber(k.rotationYDegrees, -70, 70);
    k.rotationZDegrees = clampNumber(k.rotationZDegrees, -45, 45);
    k.perspectiveAmount = clampNumber(k.perspectiveAmount, 0, 1);
}

} // namespace

void sortZoomKeyframesByTime(std::vector<ZelZoomKeyframe>& keyframes)
{
    std::stable_sort(keyframes.begin(), keyframes.end(),
                     [](const ZelZoomKeyframe& a, const ZelZoomKeyframe& b) {
                         if (std::abs(a.time - b.time) > kKeyframeTimeTolerance)
                             return a.time < b.time;
                         return uuidString(a.id) < uuidString(b.id);
                     });
}

std::vector<ZelZoomKeyframe> normalizedZoomKeyframes(std::vector<ZelZoomKeyframe> keyframes,
                                                     std::optional<double> referenceDuration)
{
    // A negative reference counts as 0 and moves every keyframe to time 0; without a reference the
    // upper end stays open.
    const double limit = referenceDuration ? std::max(*referenceDuration, 0.0)
                                           : std::numeric_limits<double>::infinity();
    for (ZelZoomKeyframe& k : keyframes) {
        // With a reference of 5 s, a time of 7 becomes 5 and a time of -1 becomes 0.
        k.time = std::min(std::max(k.time, 0.0), limit);
        clampKeyframeValues(k);
        if (k.animationTimingRawValue.isEmpty())
            k.animationTimingRawValue = QStringLiteral("easeInOut");
    }
    sortZoomKeyframesByTime(keyframes);
    return keyframes;
}

std::vector<ZelZoomKeyframe> migratedZoomKeyframes(const ZelEditorState& state,
                                                   std::optional<double> referenceDuration)
{
    // Normalising never drops a keyframe, so an empty result means that the state holds none and
    // only its single zoom is left to convert.
    auto keyframes = normalizedZoomKeyframes(state.mediaZoomKeyframes, referenceDuration);
    if (!keyframes.empty())
        return keyframes;
    // The thresholds ignore rounding noise, and 0.5 is the resting perspective. Anchor, duration
    // and timing are not asked, since they show nothing without a zoom, offset or rotation. The
    // negated comparisons let a NaN count as neutral.
    const bool neutral = !(state.mediaZoomPercent > 100.001) &&
                         !(std::abs(state.mediaZoomOffsetX) > 0.001) &&
                         !(std::abs(state.mediaZoomOffsetY) > 0.001) &&
                         !(std::abs(state.mediaZoomRotationXDegrees) > 0.001) &&
                         !(std::abs(state.mediaZoomRotationYDegrees) > 0.001) &&
                         !(std::abs(state.mediaZoomRotationZDegrees) > 0.001) &&
                         !(std::abs(state.mediaZoomPerspectiveAmount - 0.5) > 0.001);
    if (neutral)
        return {};
    const double span =
        referenceDuration ? std::max(*referenceDuration, kMigrationShortestDuration) : 1.0;
    ZelZoomKeyframe k;
    k.id = QUuid::createUuid();
    // An end at 0.25 of an 8 s reference puts the keyframe at 2 s; without a reference the span is
    // 1 and it lands at 0.25 s.
    k.time = std::max(
        0.0, clampNumber(std::max(state.mediaZoomTransitionInEndNormalized, 0.0), 0, 1) * span);
    k.zoomPercent = state.mediaZoomPercent;
    k.anchorX = state.mediaZoomAnchorX;
    k.anchorY = state.mediaZoomAnchorY;
    k.animationDuration = state.mediaZoomAnimationDuration;
    k.animationTimingRawValue = state.mediaZoomAnimationTimingRawValue; // copied even when empty
    k.offsetX = state.mediaZoomOffsetX;
    k.offsetY = state.mediaZoomOffsetY;
    k.rotationXDegrees = state.mediaZoomRotationXDegrees;
    k.rotationYDegrees = state.mediaZoomRotationYDegrees;
    k.rotationZDegrees = state.mediaZoomRotationZDegrees;
    k.perspectiveAmount = state.mediaZoomPerspectiveAmount;
    // The single-zoom values were copied as stored, so they need the same limits as keyframes that
    // were read.
    clampKeyframeValues(k);
    return {k};
}

double zoomReferenceDuration(double clipDuration, std::optional<double> storedReferenceDuration)
{
    // The outer limit also covers a stored duration: 0.02 s becomes 0.05 s, and a clip of length 0
    // without a stored one gets 0.05 s too.
    return std::max(
        storedReferenceDuration.value_or(std::max(clipDuration, kMigrationShortestDuration)),
        kMigrationShortestDuration);
}

bool migrateClipZoom(TimelineClip& clip)
{
    if (!clip.editorState)
        return false;
    auto keyframes = migratedZoomKeyframes(
        *clip.editorState, zoomReferenceDuration(clip.duration, clip.zoomReferenceDuration));
    // A list that is already clamped and sorted compares equal, so a second run reports no change.
    // A converted single zoom always differs, because the stored list was empty.
    if (keyframes == clip.editorState->mediaZoomKeyframes)
        return false;
    clip.editorState->mediaZoomKeyframes = std::move(keyframes);
    return true;
}

bool migrateProjectZoom(ZelEditorState& projectLook, TimelineProject& timeline,
                        double fallbackReferenceDuration)
{
    bool changed = false;
    // These pointers stay valid because no clip is added or removed below.
    std::vector<TimelineClip*> lookless;
    for (TimelineTrack& track : timeline.tracks) {
        if (track.kind != TimelineTrackKind::screen)
            continue;
        for (TimelineClip& clip : track.clips) {
            if (clip.editorState)
                changed |= migrateClipZoom(clip);
            else
                lookless.push_back(&clip);
        }
    }
    const auto referenceOf = [](const TimelineClip& clip) {
        return zoomReferenceDuration(clip.duration, clip.zoomReferenceDuration);
    };
    std::vector<ZelZoomKeyframe> keyframes;
    if (!projectLook.mediaZoomKeyframes.empty()) {
        // Several clips of different lengths may share this list, so no single duration can limit
        // its times.
        keyframes = normalizedZoomKeyframes(projectLook.mediaZoomKeyframes, std::nullopt);
    } else {
        const double reference =
            lookless.empty() ? zoomReferenceDuration(fallbackReferenceDuration, std::nullopt)
                             : referenceOf(*lookless.front());
        keyframes = migratedZoomKeyframes(projectLook, reference);
        // The converted keyframe's time depends on the clip; a clip for which it differs keeps
        // its own conversion.
        for (TimelineClip* clip : lookless) {
            if (keyframes.empty())
                break;
            // projectLook still has its empty list here, so each call converts the single zoom
            // anew. It must not be updated before this loop ends.
            std::vector<ZelZoomKeyframe> own =
                migratedZoomKeyframes(projectLook, referenceOf(*clip));
            // Each conversion makes a fresh id, so only the times are compared. With an end at
            // 0.5, a first clip of 10 s gives 5 s, while a clip of 4 s gives 2 s and takes its own
            // look.
            if (own.size() == 1 && own.front().time == keyframes.front().time)
                continue;
            clip->editorState = projectLook;
            clip->editorState->mediaZoomKeyframes = std::move(own);
            changed = true;
        }
    }
    if (keyframes != projectLook.mediaZoomKeyframes) {
        projectLook.mediaZoomKeyframes = std::move(keyframes);
        changed = true;
    }
    return changed;
}

} // namespace frambolt
