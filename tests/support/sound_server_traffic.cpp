/*
 * Keeps a pacat process playing zeros for the life of the object and tells when the sound server
 * has caught up with it. waitUntilFlowing() asks pactl for the sinks again and again until each
 * one runs with a low latency.
 */
#include "support/sound_server_traffic.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace frambolt::test {

namespace {

constexpr qint64 kFlowingSinkLatencyUSecs = 50'000;

// The latencies `pactl list sinks` reports, one per running sink; empty when a sink is idle
// or suspended (then nothing plays on it yet) or the listing fails.
QList<qint64> runningSinkLatencies()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sinks")});
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
        return {};
    const QString listing = QString::fromUtf8(pactl.readAllStandardOutput());
    static const QRegularExpression state(QStringLiteral(R"(^\s*State:\s*(\w+))"),
                                          QRegularExpression::MultilineOption);
    // Takes the first number of the line, the current latency: "Latency: 1234 usec" gives 1234.
    static const QRegularExpression latency(QStringLiteral(R"(^\s*Latency:\s*(\d+)\s*usec)"),
                                            QRegularExpression::MultilineOption);
    QList<qint64> latencies;
    auto states = state.globalMatch(listing);
    auto values = latency.globalMatch(listing);
    // The two patterns are walked side by side, so the nth state belongs to the nth latency. One
    // sink that is not running empties the whole result, which the caller reads as not ready.
    while (states.hasNext() && values.hasNext()) {
        if (states.next().captured(1) != u"RUNNING")
            return {};
        latencies.push_back(values.next().captured(1).toLongLong());
    }
    return latencies;
}

} // namespace

SoundServerTraffic::SoundServerTraffic()
{
    m_pacat.setStandardOutputFile(QProcess::nullDevice());
    m_pacat.setStandardErrorFile(QProcess::nullDevice());
    // /dev/zero never ends, so the stream lasts until the destructor kills pacat.
    m_pacat.start(QStringLiteral("pacat"), {QStringLiteral("--latency-msec=20"),
                                            QStringLiteral("--raw"), QStringLiteral("/dev/zero")});
    m_pacat.waitForStarted(5000);
}

SoundServerTraffic::~SoundServerTraffic()
{
    m_pacat.kill();
    m_pacat.waitForFinished(5000);
}

bool SoundServerTraffic::waitUntilFlowing(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // When pacat did not start or has ended, this gives false at once instead of using up the
    // timeout.
    while (m_pacat.state() == QProcess::Running) {
        const QList<qint64> latencies = runningSinkLatencies();
        // The empty list is ruled out first, since all_of is true for it. A sink at 1900000 usec
        // keeps the loop going, one at 20000 passes.
        if (!latencies.isEmpty() && std::ranges::all_of(latencies, [](qint64 usecs) {
                return usecs < kFlowingSinkLatencyUSecs;
            }))
            return true;
        // Checked after a look at the sinks, so even a timeout of 0 gets one; a slow pactl can
        // carry the wait past the deadline.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20); // the backlog drains in real time: look again shortly
    }
    return false;
}

} // namespace frambolt::test
