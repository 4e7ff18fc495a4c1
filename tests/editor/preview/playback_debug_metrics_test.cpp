/*
 * Checks playback sync timing from the text that enables it, through the running totals, to the
 * lines a whole process prints. For the last part this test binary starts itself again with the
 * variable set and reads the child's standard output.
 */
#include "editor/model/preview/playback_debug_metrics.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(PlaybackDebugMetrics, OnlyTheValueOneEnables)
{
    EXPECT_TRUE(playbackDebugValueEnables("1"));
    for (const char* value : {"true", "0", "", " 1", "1 ", "yes", "01"})
        EXPECT_FALSE(playbackDebugValueEnables(value)) << value;
    EXPECT_FALSE(playbackDebugValueEnables(nullptr));
}

TEST(PlaybackDebugMetrics, SummaryEvery120SyncsWithCumulativeFigures)
{
    PlaybackSyncStatistics stats;
    for (int i = 1; i < 120; ++i)
        ASSERT_FALSE(stats.record(i == 50 ? 0.009 : 0.002, false)) << i;
    auto line = stats.record(0.002, true);
    ASSERT_TRUE(line);
    // (119 × 2 ms + 9 ms − 2 ms) / 120 = 2.0583 ms.
    EXPECT_EQ(*line, u"Frambolt Playback sync avg=2.06ms max=9.00ms calls=120 forceSeek=1");
    for (int i = 121; i < 240; ++i)
        ASSERT_FALSE(stats.record(0.004, false));
    line = stats.record(0.004, false);
    ASSERT_TRUE(line);
    // The first 120 calls add up to 247 ms, so (247 + 120 × 4) / 240 = 3.029 ms. The 9 ms maximum
    // carries over, while the forced seek of call 120 does not.
    EXPECT_EQ(*line, u"Frambolt Playback sync avg=3.03ms max=9.00ms calls=240 forceSeek=0");
    EXPECT_EQ(stats.syncCount(), 240);
}

// Run in a child process by the test below; a no-op unless the variable enables it.
TEST(PlaybackDebugMetricsChild, Records250Syncs)
{
    // Summaries fall at calls 120 and 240; the last 10 calls print nothing.
    for (int i = 0; i < 250; ++i)
        PlaybackDebugMetrics::recordSync(0.001, false);
}

QString childOutput(const QString& value)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FRAMBOLT_PLAYBACK_DEBUG"), value);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // The filter matches only the recording suite, so the child never reaches the test that starts
    // children.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PlaybackDebugMetricsChild.*")});
    // ASSERT_TRUE would not compile here, as it needs a function returning void.
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);
    return QString::fromUtf8(child.readAllStandardOutput());
}

TEST(PlaybackDebugMetrics, EnvironmentSwitchesThePrintedSummary)
{
    const QString enabled = childOutput(QStringLiteral("1"));
    EXPECT_EQ(enabled.count(QStringLiteral("Frambolt Playback sync")), 2) << enabled.toStdString();
    EXPECT_TRUE(enabled.contains(
        QStringLiteral("Frambolt Playback sync avg=1.00ms max=1.00ms calls=120 forceSeek=0\n")));
    EXPECT_TRUE(enabled.contains(QStringLiteral("calls=240 forceSeek=0\n")));
    // The child still prints its own test report, so the check looks for the prefix, not for empty
    // output.
    EXPECT_FALSE(childOutput(QStringLiteral("true")).contains(QStringLiteral("Frambolt Playback")));
}

} // namespace
} // namespace frambolt
