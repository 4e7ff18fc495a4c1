/*
 * Turns the selected clip and keyframe into one model whose numbers are already limited, then
 * answers the time and duration rows from that model. Reading a time subtracts the reference start
 * and divides by the rate; writing does the reverse, so a time within range survives the round
 * trip. The duration functions share one divisor, which keeps the gap and the stored duration
 * comparable when the slider's maximum takes the larger.
 */
#include "editor/model/look/zoom_keyframe_timing.h"

#include "core/finite_number.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kShortestZoomSpan = 0.05;

// The rate the duration rows divide by.
double divisorRate(double rate)
{
    // Also covers a model built elsewhere: a rate of 0 divides by 0.5.
    if (rate < 0.5)
        return 0.5;
    if (rate >= 8)
        return 8;
    return std::max(rate, 0.0001);
}

} // namespace

std::optional<ScreenClipZoomKeyframeModel>
screenClipZoomKeyframeModel(const std::optional<TimelineClip>& selectedScreenClip,
                            const ZelZoomKeyframe* selectedKeyframe)
{
    if (!selectedScreenClip || !selectedKeyframe)
        return std::nullopt;
    const TimelineClip& clip = *selectedScreenClip;
    ScreenClipZoomKeyframeModel m;
    m.clipID = clip.id;
    m.clipDuration = std::max(clip.duration, kShortestZoomSpan);
    m.editableDuration =
        std::max(clip.zoomReferenceDuration.value_or(m.clipDuration), kShortestZoomSpan);
    // The start leaves at least 0.05 of the reference after it: with a reference of 10, an offset
    // of 12 becomes 9.95.
    m.referenceStartOffset = std::min(std::max(clip.zoomReferenceStartOffset.value_or(0), 0.0),
                                      std::max(m.editableDuration - kShortestZoomSpan, 0.0));
    m.playbackRate =
        std::isnan(clip.zoomPlaybackRate) ? 1.0 : clampNumber(clip.zoomPlaybackRate, 0.5, 8);
    m.keyframeID = selectedKeyframe->id;
    // With start 2 and rate 2, a keyframe at 6 shows as (6 - 2) / 2 = 2. One lying before the
    // start shows as 0, and writing that 0 back moves it to the start.
    m.localTime = selectedKeyframe->time < m.referenceStartOffset
                      ? 0.0
                      : clampNumber((selectedKeyframe->time - m.referenceStartOffset) /
                                        std::max(m.playbackRate, 0.0001),
                                    0, m.clipDuration);
    return m;
}

double zoomTimeForClipLocalTime(const ScreenClipZoomKeyframeModel& model, double t)
{
    const double local = clampNumber(t, 0, model.clipDuration);
    // The second limit matters when the clip plays past its reference: start 2, rate 2 and a
    // reference of 10 turn t = 5 into 12, then 10.
    return clampNumber(model.referenceStartOffset + local * model.playbackRate, 0,
                       model.editableDuration);
}

double maxAnimationDuration(const ScreenClipZoomKeyframeModel& model,
                            const std::vector<ZelZoomKeyframe>& keyframes,
                            std::optional<std::size_t> selectedIndex)
{
    const double rate = divisorRate(model.playbackRate);
    // An index past the end counts as no selection.
    if (selectedIndex && *selectedIndex < keyframes.size()) {
        const std::size_t i = *selectedIndex;
        const double previous = i == 0 ? 0.0 : keyframes[i - 1].time;
        // Keyframes at 2 and 5 with rate 2 allow 3 / 2 = 1.5 s. Two at the same time leave a gap
        // of 0, which the floor below raises to 0.05.
        const double gap = std::max(keyframes[i].time - previous, 0.0);
        return std::max(std::min(gap / rate, model.clipDuration), kShortestZoomSpan);
    }
    return std::max(std::min(std::max(model.editableDuration, 0.0) / rate, model.clipDuration),
                    kShortestZoomSpan);
}

double animationDurationValue(const ScreenClipZoomKeyframeModel& model,
                              const std::vector<ZelZoomKeyframe>& keyframes,
                              std::optional<std::size_t> selectedIndex, double workingDuration)
{
    // A stored 1.6 at rate 2 shows as 0.8. The working duration is already in timeline seconds, so
    // it is not divided.
    if (selectedIndex && *selectedIndex < keyframes.size())
        return std::max(
            keyframes[*selectedIndex].animationDuration / divisorRate(model.playbackRate), 0.0);
    return std::max(workingDuration, 0.0);
}

double animationDurationSliderMaximum(const ScreenClipZoomKeyframeModel& model,
                                      const std::vector<ZelZoomKeyframe>& keyframes,
                                      std::optional<std::size_t> selectedIndex,
                                      double workingDuration)
{
    return std::max(maxAnimationDuration(model, keyframes, selectedIndex),
                    animationDurationValue(model, keyframes, selectedIndex, workingDuration));
}

QString formattedZoomPlaybackRate(double rate)
{
    const double r = std::isnan(rate) ? 0.5 : clampNumber(rate, 0.5, 8);
    // Whole numbers are tested before tenths, otherwise 2 would read "2.0x". For 1.25 the nearest
    // tenth is 1.3, which is 0.05 away, so two decimals are kept.
    const double whole = std::round(r);
    if (std::abs(r - whole) <= 0.0001)
        return QString::number(static_cast<long long>(whole)) + QLatin1Char('x');
    const double tenth = std::round(r * 10) / 10;
    if (std::abs(r - tenth) <= 0.0001)
        return QString::asprintf("%.1fx", tenth);
    return QString::asprintf("%.2fx", r);
}

} // namespace frambolt
