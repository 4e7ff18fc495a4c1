/*
 * Keeps a clip's zoom keyframes, the selected one and the working values of the zoom inspector in
 * step. An edit limits its value, writes it to the working state, creates or picks a keyframe if
 * the edit calls for one, and then changes the selected keyframe. The list then goes through
 * replaceMediaZoomKeyframes, which normalizes it, settles the selection and reads the working
 * state back from the selected keyframe. Keyframe times and animation durations are stored in the
 * time of the recording, while the playhead and the inspector use clip time, so the playback rate
 * converts between them.
 */
#include "editor/model/look/zoom_keyframe_editor.h"

#include "core/finite_number.h"
#include "editor/model/look/zoom_anchor_grid.h"
#include "core/main_thread_check.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Floor for a clip's length, so that a clip of zero duration still has a range for the playhead
// and for the keyframe search.
constexpr double kMinimumDuration = 0.05;

// Tells whether the offsets, rotations and perspective would change nothing. The neutral
// perspective is 0.5, not 0; the zoom percent and the anchor are not considered.
bool presentationIsNeutral(const MediaZoomWorkingState& w)
{
    return std::abs(w.mediaZoomOffsetX) <= 0.001 && std::abs(w.mediaZoomOffsetY) <= 0.001 &&
           std::abs(w.mediaZoomRotationXDegrees) <= 0.001 &&
           std::abs(w.mediaZoomRotationYDegrees) <= 0.001 &&
           std::abs(w.mediaZoomRotationZDegrees) <= 0.001 &&
           std::abs(w.mediaZoomPerspectiveAmount - 0.5) <= 0.001;
}

} // namespace

QPointF ZoomKeyframeEditor::workingAnchor() const
{
    return {clampNumber(m_working.mediaZoomAnchorNormalized.x(), 0, 1),
            clampNumber(m_working.mediaZoomAnchorNormalized.y(), 0, 1)};
}

// Playhead measured from the clip's start and held inside the clip. For a clip starting at 10 with
// duration 5, a playback time of 12 gives 2, 8 gives 0 and 20 gives 5.
double ZoomKeyframeEditor::clipLocalPlayhead(const ZoomEditClip& clip) const
{
    return std::min(std::max(m_playbackTime - clip.startTime, 0.0),
                    std::max(clip.duration, kMinimumDuration));
}

const ZelZoomKeyframe* ZoomKeyframeEditor::selectedKeyframe() const
{
    const auto index = zoomKeyframeIndex(m_selectedID);
    return index ? &m_keyframes[*index] : nullptr;
}

// The pointer leads into m_keyframes and is null when nothing is selected or the ID is not in the
// list. Replacing the list invalidates it, so callers write through it first, call
// replaceMediaZoomKeyframes last and do not use it afterwards.
ZelZoomKeyframe* ZoomKeyframeEditor::selectedKeyframe()
{
    const auto index = zoomKeyframeIndex(m_selectedID);
    return index ? &m_keyframes[*index] : nullptr;
}

ResolvedMediaZoomState ZoomKeyframeEditor::currentMediaZoomState() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ResolvedMediaZoomState s;
    // Percent becomes a factor in 1…3: 150 gives 1.5, 80 gives 1 and 400 gives 3.
    s.scale =
        m_working.mediaZoomPercent < 100 ? 1.0 : std::min(m_working.mediaZoomPercent, 300.0) / 100;
    s.anchor = workingAnchor();
    s.offsetX = m_working.mediaZoomOffsetX;
    s.offsetY = m_working.mediaZoomOffsetY;
    s.rotationXDegrees = m_working.mediaZoomRotationXDegrees;
    s.rotationYDegrees = m_working.mediaZoomRotationYDegrees;
    s.rotationZDegrees = m_working.mediaZoomRotationZDegrees;
    s.perspectiveAmount = m_working.mediaZoomPerspectiveAmount;
    // The camera shrinks only while there is a real zoom; the margin above 1 keeps rounding at 100
    // % from triggering it.
    s.cameraAutoScale = m_working.cameraAutoScalesDuringZoom && s.scale > 1.0001 ? 0.7 : 1.0;
    return s;
}

std::optional<std::size_t> ZoomKeyframeEditor::zoomKeyframeIndex(std::optional<QUuid> id) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!id)
        return std::nullopt;
    for (std::size_t i = 0; i < m_keyframes.size(); ++i) {
        if (m_keyframes[i].id == *id)
            return i;
    }
    return std::nullopt;
}

// Picks the keyframe to select for the playhead. Without a distance limit it prefers the current
// selection, then the nearest keyframe within the clip, then the last one in the list. With a
// limit the current selection has no priority, and the result is none unless a keyframe within the
// clip is close enough.
std::optional<QUuid>
ZoomKeyframeEditor::preferredSelectedZoomKeyframeID(const std::vector<ZelZoomKeyframe>& keyframes,
                                                    const std::optional<ZoomEditClip>& clip,
                                                    std::optional<double> maximumDistance) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (keyframes.empty())
        return std::nullopt;
    if (!maximumDistance && m_selectedID) {
        for (const ZelZoomKeyframe& k : keyframes) {
            if (k.id == *m_selectedID)
                return k.id;
        }
    }
    const std::optional<QUuid> fallback =
        maximumDistance ? std::nullopt : std::optional(keyframes.back().id);
    if (!clip)
        return fallback;

    // Source time is startOffset + rate × clip time. With offset 2, rate 2 and length 3 the clip
    // shows source times 2…8, and a keyframe at 6 lies at clip time 2. The range is also held
    // within the source duration.
    const double d = clip->timing.duration;
    const double s0 = clip->timing.startOffset;
    const double r = clip->timing.playbackRate;
    const double length = std::max(clip->duration, kMinimumDuration);
    const double local = clipLocalPlayhead(*clip);
    const double lo = std::min(s0, d);
    const double hi = std::min(std::max(lo, s0 + r * length), d);

    std::optional<QUuid> best;
    double bestDistance = 0;
    double bestLocal = 0;
    for (const ZelZoomKeyframe& k : keyframes) {
        const double time = clampNumber(k.time, 0, d);
        // Keyframes trimmed out of the clip are passed over; the slack of 1/240 keeps those
        // sitting on an edge from being lost to rounding.
        if (time < lo - 1.0 / 240 || time > hi + 1.0 / 240)
            continue;
        // A keyframe admitted by the slack just before the start counts as clip time 0.
        const double candidateLocal = time < s0 ? 0.0 : clampNumber((time - s0) / r, 0, length);
        const double distance = std::abs(candidateLocal - local);
        // Distances within 0.0001 count as equal and the earlier keyframe wins: with the playhead
        // at 2 and keyframes at 1 and 3, the one at 1 is chosen whatever the list order.
        const bool better =
            !best || distance < bestDistance - 0.0001 ||
            (std::abs(distance - bestDistance) <= 0.0001 && candidateLocal < bestLocal);
        if (better) {
            best = k.id;
            bestDistance = distance;
            bestLocal = candidateLocal;
        }
    }
    if (!best)
        return fallback;
    // The limit is compared in clip time, so at rate 2 a limit of 0.5 spans 1 unit of source time.
    if (maximumDistance && bestDistance > *maximumDistance)
        return std::nullopt;
    return best;
}

// The common last step of edits to the list. The keyframes are taken by value, so passing
// m_keyframes itself hands over a copy and the member can be assigned without aliasing.
void ZoomKeyframeEditor::replaceMediaZoomKeyframes(std::vector<ZelZoomKeyframe> keyframes,
                                                   std::optional<QUuid> selectedID,
                                                   bool preserveAnchorWhenNoSelection)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<double> reference =
        m_clip ? std::optional(m_clip->timing.duration) : std::nullopt;
    m_keyframes = normalizedZoomKeyframes(std::move(keyframes), reference);
    // The list must be in place before this search, which returns an ID from it. A given ID is
    // taken without checking that it is in the list; if it isn't, the sync below finds no keyframe
    // and loads the defaults. Without an ID, only a keyframe near the playhead is selected, so the
    // result may be no selection.
    m_selectedID = selectedID ? selectedID
                              : preferredSelectedZoomKeyframeID(m_keyframes, m_clip,
                                                                zoomAutoSelectionMaximumDistance);
    syncZoomInspectorStateFromSelection(preserveAnchorWhenNoSelection);
}

// Adds a keyframe at the playhead, selects it and returns its ID. Percent and anchor come from the
// arguments, the anchor falling back to the working one; animation, offsets, rotations and
// perspective come from the working state, so values set before the keyframe existed are carried
// into it.
std::optional<QUuid>
ZoomKeyframeEditor::appendZoomKeyframeAtCurrentTime(double defaultZoomPercent,
                                                    std::optional<QPointF> defaultAnchor)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ZelZoomKeyframe k;
    k.id = QUuid::createUuid();
    const QPointF anchor = defaultAnchor.value_or(workingAnchor());
    k.anchorX = clampNumber(anchor.x(), 0, 1);
    k.anchorY = clampNumber(anchor.y(), 0, 1);
    k.zoomPercent = clampNumber(defaultZoomPercent, 100, 300);
    if (m_clip) {
        const auto& t = m_clip->timing;
        // Clip time converted to source time: offset 3, rate 2 and a playhead 1.5 into the clip
        // give 6.
        k.time =
            clampNumber(t.startOffset + t.playbackRate * clipLocalPlayhead(*m_clip), 0, t.duration);
        // The duration is stored in source time as well, so 0.8 in the inspector becomes 1.6 at
        // rate 2.
        k.animationDuration = std::max(m_working.mediaZoomAnimationDuration * t.playbackRate, 0.0);
    } else {
        k.time = 0;
        k.animationDuration = std::max(m_working.mediaZoomAnimationDuration, 0.0);
    }
    k.animationTimingRawValue = rawValue(m_working.mediaZoomAnimationTiming);
    k.offsetX = clampNumber(m_working.mediaZoomOffsetX, -800, 800);
    k.offsetY = clampNumber(m_working.mediaZoomOffsetY, -800, 800);
    k.rotationXDegrees = clampNumber(m_working.mediaZoomRotationXDegrees, -70, 70);
    k.rotationYDegrees = clampNumber(m_working.mediaZoomRotationYDegrees, -70, 70);
    k.rotationZDegrees = clampNumber(m_working.mediaZoomRotationZDegrees, -45, 45);
    k.perspectiveAmount = clampNumber(m_working.mediaZoomPerspectiveAmount, 0, 1);
    auto keyframes = m_keyframes;
    keyframes.push_back(k);
    replaceMediaZoomKeyframes(std::move(keyframes), k.id, false);
    return k.id;
}

// Makes sure a keyframe is selected, preferring an existing one. A new keyframe is appended only
// when the list is empty; the default percent and anchor matter only in that case.
std::optional<QUuid>
ZoomKeyframeEditor::ensureZoomKeyframeExists(double defaultZoomPercent,
                                             std::optional<QPointF> defaultAnchor,
                                             std::optional<double> maximumReuseDistance)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // With a reuse distance, a keyframe near the playhead takes precedence even over the current
    // selection. Selecting it loads its values into the working state.
    if (maximumReuseDistance) {
        if (const auto near =
                preferredSelectedZoomKeyframeID(m_keyframes, m_clip, maximumReuseDistance)) {
            m_selectedID = near;
            syncZoomInspectorStateFromSelection(false);
            return near;
        }
    }
    // A selection that is still in the list is kept however far it lies from the playhead.
    if (selectedKeyframe())
        return m_selectedID;
    if (m_keyframes.empty())
        return appendZoomKeyframeAtCurrentTime(defaultZoomPercent, defaultAnchor);
    auto chosen = preferredSelectedZoomKeyframeID(m_keyframes, m_clip, maximumReuseDistance);
    // The list is not empty here, so the search without a limit does find an ID: the nearest
    // keyframe within the clip or, failing that, the last one.
    if (!chosen)
        chosen = preferredSelectedZoomKeyframeID(m_keyframes, m_clip, std::nullopt);
    m_selectedID = chosen;
    syncZoomInspectorStateFromSelection(false);
    return chosen;
}

// Leaves the list alone when a keyframe is already selected or when the caller reports only
// neutral values, so that returning a control to its rest position creates nothing.
void ZoomKeyframeEditor::ensureZoomKeyframeExistsForPresentationIfNeeded(bool hasStoredValues)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (selectedKeyframe() || !hasStoredValues)
        return;
    ensureZoomKeyframeExists(std::max(m_working.mediaZoomPercent, 100.0), std::nullopt,
                             zoomAutoSelectionMaximumDistance);
}

void ZoomKeyframeEditor::applyZoomPercent(double value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double p = clampNumber(value, 100, 300);
    m_working.mediaZoomPercent = p;
    // At 100 % there is nothing to store, so without a selection no keyframe is made. In an empty
    // list the appended keyframe already carries p.
    if (!selectedKeyframe() && p > 100.001) {
        ensureZoomKeyframeExists(p, std::nullopt, zoomAutoSelectionMaximumDistance);
        return;
    }
    if (ZelZoomKeyframe* k = selectedKeyframe()) {
        k->zoomPercent = p;
        replaceMediaZoomKeyframes(m_keyframes, m_selectedID, false);
    }
}

// Shared body of the offset, rotation and perspective setters. The first switch limits the value
// and writes the working state; the second writes the selected keyframe, if there is one by then.
void ZoomKeyframeEditor::applyPresentation(PresentationField field, double value)
{
    // Kept apart from the working state because the ensure step below may select an existing
    // keyframe, and the sync then overwrites the working fields. The limited value must survive
    // that to reach the keyframe.
    double v = 0;
    switch (field) {
    case PresentationField::offsetX:
        m_working.mediaZoomOffsetX = v = clampNumber(value, -800, 800);
        break;
    case PresentationField::offsetY:
        m_working.mediaZoomOffsetY = v = clampNumber(value, -800, 800);
        break;
    case PresentationField::rotationX:
        m_working.mediaZoomRotationXDegrees = v = clampNumber(value, -70, 70);
        break;
    case PresentationField::rotationY:
        m_working.mediaZoomRotationYDegrees = v = clampNumber(value, -70, 70);
        break;
    case PresentationField::rotationZ:
        m_working.mediaZoomRotationZDegrees = v = clampNumber(value, -45, 45);
        break;
    case PresentationField::perspective:
        m_working.mediaZoomPerspectiveAmount = v = clampNumber(value, 0, 1);
        break;
    }
    // Runs after the working write so that the neutral test sees the new value. Setting one field
    // to neutral can still lead to a keyframe if another field is not neutral.
    ensureZoomKeyframeExistsForPresentationIfNeeded(!presentationIsNeutral(m_working));
    ZelZoomKeyframe* k = selectedKeyframe();
    if (!k)
        return;
    switch (field) {
    case PresentationField::offsetX: k->offsetX = v; break;
    case PresentationField::offsetY: k->offsetY = v; break;
    case PresentationField::rotationX: k->rotationXDegrees = v; break;
    case PresentationField::rotationY: k->rotationYDegrees = v; break;
    case PresentationField::rotationZ: k->rotationZDegrees = v; break;
    case PresentationField::perspective: k->perspectiveAmount = v; break;
    }
    replaceMediaZoomKeyframes(m_keyframes, m_selectedID, false);
}

void ZoomKeyframeEditor::applyZoomOffsetX(double value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    applyPresentation(PresentationField::offsetX, value);
}
void ZoomKeyframeEditor::applyZoomOffsetY(double value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    applyPresentation(PresentationField::offsetY, value);
}
void ZoomKeyframeEditor::applyZoomRotationXDegrees(double value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    applyPresentation(PresentationField::rotationX, value);
}
void ZoomKeyframeEditor::applyZoomRotationYDegrees(double value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    applyPresentation(PresentationField::rotationY, value);
}
void ZoomKeyframeEditor::applyZoomRotationZDegrees(double value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    applyPresentation(PresentationField::rotationZ, value);
}
void ZoomKeyframeEditor::applyZoomPerspectiveAmount(double value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    applyPresentation(PresentationField::perspective, value);
}

void ZoomKeyframeEditor::applyMediaZoomDefaultPercent(double value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double p = clampNumber(value, 100, 300);
    if (std::abs(m_working.mediaZoomDefaultPercent - p) <= 0.0001)
        return;
    // Needs the previous default as well as the new one, so it has to run before the working
    // default is overwritten.
    auto updated =
        replacingLegacyDefaultZoomKeyframes(m_keyframes, m_working.mediaZoomDefaultPercent, p);
    m_working.mediaZoomDefaultPercent = p;
    // Passing true keeps the working anchor where it is if no keyframe ends up selected.
    if (updated != m_keyframes)
        replaceMediaZoomKeyframes(std::move(updated), m_selectedID, true);
    if (std::abs(m_working.mediaZoomPercent - 150) <= 0.001)
        m_working.mediaZoomPercent = p;
}

// Changes the working state alone. A selected keyframe keeps its animation, and the next sync
// replaces these values; a keyframe appended before that takes them over.
void ZoomKeyframeEditor::setWorkingAnimation(double duration, ZoomAnimationTiming timing)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_working.mediaZoomAnimationDuration = duration;
    m_working.mediaZoomAnimationTiming = timing;
}

// Loads the inspector's working values from the selected keyframe, or the defaults when none is
// selected. The keyframe is the source here, so an edit not yet written to it is lost.
void ZoomKeyframeEditor::syncZoomInspectorStateFromSelection(bool preserveAnchorWhenNoSelection)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    MediaZoomWorkingState& w = m_working;
    if (const ZelZoomKeyframe* k = selectedKeyframe()) {
        w.mediaZoomPercent = clampNumber(k->zoomPercent, 100, 300);
        w.mediaZoomAnchorNormalized = {clampNumber(k->anchorX, 0, 1),
                                       clampNumber(k->anchorY, 0, 1)};
        // Undoes the scaling to source time for a selected clip: 1.6 stored at rate 2 shows as
        // 0.8. The rate is limited to 0.5…8 first, which rules out a division by zero. Otherwise
        // the stored duration is shown unchanged.
        w.mediaZoomAnimationDuration =
            m_clip && m_clip->isSelected
                ? std::max(k->animationDuration / clampNumber(m_clip->timing.playbackRate, 0.5, 8),
                           0.0)
                : k->animationDuration;
        // An unknown raw value reads as linear, unlike the easeInOut used below when nothing is
        // selected.
        w.mediaZoomAnimationTiming =
            enumFromRawValue<ZoomAnimationTiming>(QStringView(k->animationTimingRawValue))
                .value_or(ZoomAnimationTiming::linear);
        w.mediaZoomOffsetX = k->offsetX;
        w.mediaZoomOffsetY = k->offsetY;
        w.mediaZoomRotationXDegrees = k->rotationXDegrees;
        w.mediaZoomRotationYDegrees = k->rotationYDegrees;
        w.mediaZoomRotationZDegrees = k->rotationZDegrees;
        w.mediaZoomPerspectiveAmount = k->perspectiveAmount;
        return;
    }
    w.mediaZoomPercent = 100;
    w.mediaZoomAnimationDuration = 0.8;
    w.mediaZoomAnimationTiming = ZoomAnimationTiming::easeInOut;
    w.mediaZoomOffsetX = w.mediaZoomOffsetY = 0;
    w.mediaZoomRotationXDegrees = w.mediaZoomRotationYDegrees = w.mediaZoomRotationZDegrees = 0;
    w.mediaZoomPerspectiveAmount = 0.5;
    // The anchor is the one value a caller can keep; the others have already been reset above.
    if (!preserveAnchorWhenNoSelection)
        w.mediaZoomAnchorNormalized = {0.5, 0.5};
}

} // namespace frambolt

namespace frambolt {

// --- the zoom inspector's rows ---------------------------------------------------------------

void ZoomKeyframeEditor::ensureMinimumZoomForAnchorInteraction()
{
    // Guarantees a keyframe for the anchor to belong to. With a default of 150 and a working
    // percent of 100 the new one gets 150, so the anchor has a visible effect. A selected keyframe
    // is left as it is, whatever its percent.
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!selectedKeyframe())
        appendZoomKeyframeAtCurrentTime(
            std::max(m_working.mediaZoomDefaultPercent, m_working.mediaZoomPercent), std::nullopt);
}

void ZoomKeyframeEditor::updateZoomAnchorPoint(const QPointF& location, const QRectF& rect,
                                               int gridSteps)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A rectangle without area gives no point, so the current anchor is used and then snapped like
    // any other.
    const QPointF unit =
        zoom_anchor_grid::normalizedPoint(location, rect).value_or(mediaZoomAnchorPoint());
    const QPointF snapped = zoom_anchor_grid::snappedAnchor(unit, gridSteps);
    m_working.mediaZoomAnchorNormalized = snapped;
    if (!selectedKeyframe())
        appendZoomKeyframeAtCurrentTime(
            std::max(m_working.mediaZoomDefaultPercent, m_working.mediaZoomPercent), snapped);
    // Looked up again because the append above replaces the list and changes the selection.
    if (ZelZoomKeyframe* k = selectedKeyframe()) {
        k->anchorX = snapped.x();
        k->anchorY = snapped.y();
        replaceMediaZoomKeyframes(m_keyframes, m_selectedID, false);
    }
}

void ZoomKeyframeEditor::applyZoomKeyframeTime(const ScreenClipZoomKeyframeModel& model, double t)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ZelZoomKeyframe* k = selectedKeyframe();
    // The model may describe a keyframe that is no longer selected; the edit is then dropped
    // rather than moving a different keyframe.
    if (!k || k->id != model.keyframeID)
        return;
    k->time = zoomTimeForClipLocalTime(model, t);
    replaceMediaZoomKeyframes(m_keyframes, m_selectedID, false);
}

// Limits the duration to 0…bound, a negative bound counting as 0, and returns whether the working
// value changed by more than 0.0001. With value 2, bound 1.5 and rate 2 the working duration
// becomes 1.5 and the keyframe stores 3. Without a selection only the working value changes, and
// the result is still true.
bool ZoomKeyframeEditor::applyAnimationDuration(double value, double bound)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double b = std::min(std::max(bound, 0.0), std::max(value, 0.0));
    if (std::abs(m_working.mediaZoomAnimationDuration - b) <= 0.0001)
        return false;
    m_working.mediaZoomAnimationDuration = b;
    if (ZelZoomKeyframe* k = selectedKeyframe()) {
        // m_clip is dereferenced only when selectedClipIsEdited() holds, so that call must keep
        // implying that a clip is set.
        const double rate =
            selectedClipIsEdited() ? clampNumber(m_clip->timing.playbackRate, 0.5, 8) : 1.0;
        k->animationDuration = b * rate;
        replaceMediaZoomKeyframes(m_keyframes, m_selectedID, false);
    }
    return true;
}

void ZoomKeyframeEditor::applyZoomAnimationTiming(ZoomAnimationTiming timing)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Without a selection the timing stays in the working state, where a keyframe appended next
    // picks it up.
    m_working.mediaZoomAnimationTiming = timing;
    if (ZelZoomKeyframe* k = selectedKeyframe()) {
        k->animationTimingRawValue = rawValue(timing);
        replaceMediaZoomKeyframes(m_keyframes, m_selectedID, false);
    }
}

// Writes a pose to the working state only and centres the picture by clearing both offsets.
// Percent, anchor and animation stay as they are.
void ZoomKeyframeEditor::writePose(const ZoomPerspectivePose& pose)
{
    m_working.mediaZoomOffsetX = m_working.mediaZoomOffsetY = 0;
    m_working.mediaZoomRotationXDegrees = pose.rotationXDegrees;
    m_working.mediaZoomRotationYDegrees = pose.rotationYDegrees;
    m_working.mediaZoomRotationZDegrees = pose.rotationZDegrees;
    m_working.mediaZoomPerspectiveAmount = pose.perspectiveAmount;
}

void ZoomKeyframeEditor::applyZoomPerspectivePreset(ZoomPerspectivePreset preset)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ZoomPerspectivePose pose = zoomPerspectivePose(preset);
    // The pose goes into the working state first so that a newly appended keyframe is created with
    // it.
    writePose(pose);
    ensureZoomKeyframeExistsForPresentationIfNeeded(preset != ZoomPerspectivePreset::flat);
    // The pose is written again from the local copy, because selecting an existing keyframe has
    // loaded that keyframe's old values into the working state.
    if (ZelZoomKeyframe* k = selectedKeyframe()) {
        k->offsetX = k->offsetY = 0;
        k->rotationXDegrees = pose.rotationXDegrees;
        k->rotationYDegrees = pose.rotationYDegrees;
        k->rotationZDegrees = pose.rotationZDegrees;
        k->perspectiveAmount = pose.perspectiveAmount;
        replaceMediaZoomKeyframes(m_keyframes, m_selectedID, false);
    }
}

// Returns the presentation to the flat pose without creating a keyframe. A selected keyframe keeps
// its time, percent, anchor and animation; with no selection only the working state changes.
void ZoomKeyframeEditor::resetSelectedZoomPerspectivePresentation()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ZoomPerspectivePose neutral = zoomPerspectivePose(ZoomPerspectivePreset::flat);
    writePose(neutral);
    if (ZelZoomKeyframe* k = selectedKeyframe()) {
        k->offsetX = k->offsetY = 0;
        k->rotationXDegrees = k->rotationYDegrees = k->rotationZDegrees = 0;
        k->perspectiveAmount = neutral.perspectiveAmount;
        replaceMediaZoomKeyframes(m_keyframes, m_selectedID, false);
    }
}

} // namespace frambolt
