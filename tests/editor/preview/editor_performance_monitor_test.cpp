/*
 * Feeds the performance monitor made-up times in seconds, so nothing waits for a real clock, and
 * checks the texts built from its snapshots and from the preview settings. Frames open and close a
 * window of one second, and the frame that completes it publishes the figures gathered since it
 * opened. Playback samples must therefore be recorded between two such frames to show up in a
 * snapshot.
 */
#include "editor/preview/editor_performance_monitor.h"

#include "support/temp_home.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace frambolt {
namespace {

TEST(EditorPerformanceMonitor, CountsFramesAndSlowFramesPerSecond)
{
    EditorPerformanceMonitor monitor;
    int published = 0;
    QObject::connect(&monitor, &EditorPerformanceMonitor::snapshotPublished, [&] { ++published; });
    // 45 steady frames in a second: none slow; a window of exactly 1.0 s is published.
    monitor.recordFrame(0); // opens the window only
    // The frame at 0 is not counted, so these 45 make 45 fps; their gaps of about 22 ms are not
    // slow.
    for (int k = 1; k <= 45; ++k)
        monitor.recordFrame(k / 45.0);
    ASSERT_EQ(published, 1);
    EXPECT_EQ(monitor.snapshot().uiFPS, 45);
    EXPECT_EQ(monitor.snapshot().slowFrameCount, 0);

    // 60 frames with one 30 ms gap among them: one slow frame.
    for (int k = 1; k <= 58; ++k)
        monitor.recordFrame(1 + k / 60.0);
    // The window that opened at 1 s holds 58 + 1 + 1 = 60 frames, and 1000 / 60 rounds to 17 ms.
    // The last gap is only about 3 ms.
    monitor.recordFrame(1 + 58 / 60.0 + 0.03);
    monitor.recordFrame(2);
    ASSERT_EQ(published, 2);
    EXPECT_EQ(monitor.snapshot().uiFPS, 60);
    EXPECT_EQ(monitor.snapshot().frameTimeMS, 17);
    EXPECT_EQ(monitor.snapshot().slowFrameCount, 1);
    EXPECT_EQ(monitor.snapshot().summaryText(), "60 fps 17ms");
}

TEST(EditorPerformanceMonitor, SyncAndTickSamplesDropWhatCannotBeMeasured)
{
    EditorPerformanceMonitor monitor;
    monitor.recordFrame(0);
    // Only 0 and 4 ms are kept, for an average of 2. A dropped sample loses its forced flag too,
    // so one seek is counted and not four.
    monitor.recordPlaybackSync(0, true);
    monitor.recordPlaybackSync(0.004, false);
    monitor.recordPlaybackSync(-1, true);
    monitor.recordPlaybackSync(std::numeric_limits<double>::quiet_NaN(), true);
    monitor.recordPlaybackSync(std::numeric_limits<double>::infinity(), true);
    monitor.recordFrame(1.0);
    const EditorPerformanceSnapshot& s = monitor.snapshot();
    EXPECT_EQ(s.playbackSyncSampleCount, 2);
    EXPECT_EQ(s.forcedSeekCount, 1);
    EXPECT_DOUBLE_EQ(s.playbackSyncAverageMS, 2);
    EXPECT_DOUBLE_EQ(s.playbackSyncMaxMS, 4);
    // A single frame after a whole second is itself slow, and a figure without samples reads as
    // dashes.
    EXPECT_EQ(s.detailText(), "Measured editor UI: 1 fps, 1000ms/frame\nSlow frames: 1\n"
                              "sync avg 2.0ms max 4.0ms\ntick avg -- max --\nForced seeks: 1");
    EXPECT_EQ(EditorPerformanceSnapshot{}.summaryText(), "-- fps");
}

TEST(EditorPerformanceMonitor, FormatsMilliseconds)
{
    // Values from 10 up lose their decimal, but the choice is made before rounding, so 9.96 reads
    // 10.0ms. Zero, negatives and NaN all read 0ms.
    const std::pair<double, const char*> cases[] = {
        {2.345, "2.3ms"},
        {12.5, "13ms"},
        {10, "10ms"},
        {9.96, "10.0ms"},
        {0, "0ms"},
        {-3, "0ms"},
        {std::numeric_limits<double>::quiet_NaN(), "0ms"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(EditorPerformanceSnapshot::formatMilliseconds(value), text) << value;
}

TEST(EditorPreviewQuality, UnknownQualityIsBalancedAndTheSummaryListsEffectsOffInOrder)
{
    test::TempHome home;
    QSettings stored(home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    EditorSettings settings(stored);
    settings.preview().setEditorPreviewQualityRawValue(QStringLiteral("ultra"));
    EXPECT_EQ(storedPreviewQuality(settings), EditorPreviewQuality::balanced);
    EXPECT_EQ(previewMediaMaximumPixels(storedPreviewQuality(settings)), 1280);
    EXPECT_EQ(editorPerformanceSettingsSummary(settings),
              "Balanced uses 1280px preview media; all effects on.");
    // Sound waves are turned off before blur, yet the summary names blur first: its order is fixed
    // and does not follow the changes.
    settings.preview().setEditorPreviewTimelineWaveformsEnabled(false);
    settings.preview().setEditorPreviewBackgroundBlurEnabled(false);
    settings.preview().setEditorPreviewQualityRawValue(QStringLiteral("smooth"));
    EXPECT_EQ(editorPerformanceSettingsSummary(settings),
              "Smooth uses 960px preview media; blur off, sound waves off.");
}

} // namespace
} // namespace frambolt
