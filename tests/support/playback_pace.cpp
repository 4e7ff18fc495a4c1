#include "support/playback_pace.h"

#include "support/event_loop_waits.h"

#include <QByteArray>
#include <QProcess>

#include <algorithm>

namespace frambolt::test {

Pace paceAround(const std::vector<PlayheadSample>& samples, double time)
{
    const auto before = std::ranges::find_if(
        samples, [&](const PlayheadSample& s) { return s.playhead >= time - 0.25; });
    const auto after = std::ranges::find_if(
        samples, [&](const PlayheadSample& s) { return s.playhead >= time + 0.25; });
    if (before == samples.end() || after == samples.end())
        return {};
    Pace pace{.measured = true};
    for (auto it = before + 1; it <= after; ++it)
        pace.stall =
            std::max(pace.stall, (it->wall - (it - 1)->wall) - (it->playhead - (it - 1)->playhead));
    pace.lag = (after->wall - before->wall) - (after->playhead - before->playhead);
    return pace;
}

int playingSoundStreams()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    if (!waitFor([&] { return pactl.state() == QProcess::NotRunning; }, 10000))
        return -1;
    int streams = 0;
    for (const QByteArray& line : pactl.readAllStandardOutput().split('\n'))
        streams += line.trimmed().isEmpty() ? 0 : 1;
    return streams;
}

} // namespace frambolt::test
