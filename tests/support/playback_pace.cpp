/*
 * Judges recorded playback by arithmetic on lists of times. One part compares playhead and wall
 * clock around a moment; the other looks at steps between presented frames, near a cut or away
 * from all cuts, with two shared helpers deciding which steps belong where. The step functions
 * take frames in presentation order, and a backward step counts by its size. The last function
 * counts sound streams by asking pactl.
 */
#include "support/playback_pace.h"

#include "support/event_loop_waits.h"

#include <QByteArray>
#include <QProcess>

#include <algorithm>
#include <cmath>

namespace frambolt::test {

Pace paceAround(const std::vector<PlayheadSample>& samples, double time)
{
    // For time 5 the window runs from the first sample at or past 4.75 to the first at or past
    // 5.25.
    const auto before = std::ranges::find_if(
        samples, [&](const PlayheadSample& s) { return s.playhead >= time - 0.25; });
    const auto after = std::ranges::find_if(
        samples, [&](const PlayheadSample& s) { return s.playhead >= time + 0.25; });
    if (before == samples.end() || after == samples.end())
        return {};
    Pace pace{.measured = true};
    // A step of 0.10 s on the wall that moves the playhead 0.02 s is a stall of 0.08 s. The stall
    // starts at 0, so steps that run ahead do not lower it; the lag below can be negative.
    for (auto it = before + 1; it <= after; ++it)
        pace.stall =
            std::max(pace.stall, (it->wall - (it - 1)->wall) - (it->playhead - (it - 1)->playhead));
    pace.lag = (after->wall - before->wall) - (after->playhead - before->playhead);
    return pace;
}

namespace {

// Whether a step between frames at `from` and `to` (either way) reaches within `reach` of `cut`.
bool stepTouchesCut(double from, double to, double cut, double reach)
{
    // An overlap test, so a step that jumps over the whole span counts although neither frame lies
    // inside it.
    return std::max(from, to) >= cut - reach && std::min(from, to) <= cut + reach;
}

// Whether the step between frames i - 1 and i lies away from every cut and past the first
// `reach` of playing, as largestStepAwayFrom counts them.
bool stepIsAwayFromCuts(const std::vector<double>& shown, size_t i, const std::vector<double>& cuts,
                        double reach)
{
    return std::min(shown[i - 1], shown[i]) >= shown.front() + reach &&
           std::ranges::none_of(cuts, [&](double cut) {
               return stepTouchesCut(shown[i - 1], shown[i], cut, reach);
           });
}

} // namespace

CutCrossing crossingAt(const std::vector<double>& shown, double cut, double reach)
{
    // Lets a frame that falls short of the cut only by rounding count as being at it.
    constexpr double kSameTime = 1e-6;
    const auto after = std::ranges::find_if(shown, [&](double t) { return t >= cut - kSameTime; });
    // No frame before the cut, none after it, or none as far as `reach` past it: the crossing was
    // not seen whole.
    if (after == shown.begin() || after == shown.end() ||
        std::ranges::none_of(after, shown.end(), [&](double t) { return t >= cut + reach; }))
        return {};
    CutCrossing crossing{.measured = true, .firstAfter = *after};
    // Goes through all steps, not just those next to firstAfter, so a later jump back into the
    // span is found too.
    for (size_t i = 1; i < shown.size(); ++i) {
        const double from = shown[i - 1];
        const double to = shown[i];
        if (stepTouchesCut(from, to, cut, reach))
            crossing.largestStep = std::max(crossing.largestStep, std::abs(to - from));
    }
    return crossing;
}

double largestStepBeyondStalls(const std::vector<double>& shown,
                               const std::vector<double>& playheadSteps, double cut,
                               const std::vector<double>& cuts, double reach, double tick)
{
    // Without one playhead step per frame the lists cannot be paired, so no stall is excused.
    if (playheadSteps.size() != shown.size())
        return crossingAt(shown, cut, reach).largestStep;
    double stallElsewhere = 0;
    for (size_t i = 1; i < shown.size(); ++i)
        if (stepIsAwayFromCuts(shown, i, cuts, reach))
            stallElsewhere = std::max(stallElsewhere, playheadSteps[i]);
    double largest = 0;
    for (size_t i = 1; i < shown.size(); ++i) {
        const double from = shown[i - 1];
        const double to = shown[i];
        if (!stepTouchesCut(from, to, cut, reach))
            continue;
        // With a tick of 0.02, a playhead step of 0.20 and at most 0.12 elsewhere, 0.10 is
        // excused; a picture step of 0.15 then counts as 0.05.
        const double stall = std::max(0.0, std::min(playheadSteps[i], stallElsewhere) - tick);
        largest = std::max(largest, std::abs(to - from) - stall);
    }
    return largest;
}

double largestStepAwayFrom(const std::vector<double>& shown, const std::vector<double>& cuts,
                           double reach)
{
    double largest = 0;
    for (size_t i = 1; i < shown.size(); ++i)
        if (stepIsAwayFromCuts(shown, i, cuts, reach))
            largest = std::max(largest, std::abs(shown[i] - shown[i - 1]));
    return largest;
}

double crossingStepBound(double interval, double elsewhere)
{
    // At an interval of 0.04, steps of 0.04 elsewhere allow 0.08, and steps of 0.12 allow 0.16.
    // The small addition absorbs rounding.
    return std::max(2 * interval, elsewhere + interval) + 1e-4;
}

int playingSoundStreams()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    if (!waitFor([&] { return pactl.state() == QProcess::NotRunning; }, 10000))
        return -1;
    int streams = 0;
    // The output ends in a newline, so split yields an empty last piece, which must not count as a
    // stream.
    for (const QByteArray& line : pactl.readAllStandardOutput().split('\n'))
        streams += line.trimmed().isEmpty() ? 0 : 1;
    return streams;
}

} // namespace frambolt::test
