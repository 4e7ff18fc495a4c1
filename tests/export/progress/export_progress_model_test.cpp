// The export progress snapshot: the first snapshot, updates, phases and the screen's texts.

#include "export/progress/export_progress_model.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// A fixed start in UTC. The tests pass times relative to it, so elapsed and remaining times do not
// depend on the clock of the machine.
const QDateTime kStart = QDateTime(QDate(2026, 3, 2), QTime(14, 5), Qt::UTC);
// The parent folder's name, Exports, is what the Destination row shows, and Demo.mp4 is the
// snapshot's file name.
const QUrl kOutput = QUrl::fromLocalFile(QStringLiteral("/home/me/Exports/Demo.mp4"));

PendingExport videoExport(double duration, EditorExportFPS fps = EditorExportFPS::fps30,
                          ContainerFormat format = ContainerFormat::mp4)
{
    PendingExport p;
    p.timelineDuration = duration;
    p.options.target = EditorExportTarget::video;
    p.options.fps = fps;
    p.options.videoFormat = format;
    return p;
}

// The default 40 s at 30 fps make 1200 frames, the total that the frame counting tests below rely
// on.
EditorExportProgressSnapshot videoSnapshot(double duration = 40)
{
    return makeExportProgressSnapshot(videoExport(duration), kOutput, false, kStart);
}

// Flattens the settings rows for comparison, either to their ids or to "title=value", so that one
// check covers content and order.
std::vector<QString> cells(const EditorExportProgressSnapshot& s, bool ids)
{
    std::vector<QString> out;
    for (const auto& row : s.settings)
        out.push_back(ids ? row.id : row.title + QStringLiteral("=") + row.value);
    return out;
}

// A partial frame counts as a whole one: 10.02 s at 30 fps is 300.6 and gives 301, and 0.1 s at 24
// fps is 2.4 and gives 3. The render window starts at 0.22 and normally ends at 0.97 for MP4. Past
// 600 s, the length up to which segmentRanges keeps an export in one piece, it ends at 0.91 and
// leaves more of the scale for later work. MOV ends at 0.96.
TEST(ExportProgressSnapshot, FrameCountAndRenderWindowFollowTheExport)
{
    using F = EditorExportFPS;
    const struct {
        double duration;
        F fps;
        ContainerFormat format;
        int frames;
        double start, end;
    } table[] = {
        {10.02, F::fps30, ContainerFormat::mp4, 301, 0.22, 0.97},
        {0.1, F::fps24, ContainerFormat::mp4, 3, 0.22, 0.97},
        {0, F::fps30, ContainerFormat::mp4, 3, 0.22, 0.97}, // the floor is 0.1 s
        {601, F::fps60, ContainerFormat::mp4, 36060, 0.22, 0.91},
        {600, F::fps60, ContainerFormat::mp4, 36000, 0.22, 0.97},
        {600, F::fps60, ContainerFormat::mov, 36000, 0.22, 0.96},
    };
    for (const auto& row : table) {
        const auto s = makeExportProgressSnapshot(videoExport(row.duration, row.fps, row.format),
                                                  kOutput, false, kStart);
        EXPECT_EQ(s.totalFrames, row.frames) << row.duration;
        // Compared without a tolerance, since the window's bounds are fixed values and not results
        // of arithmetic.
        EXPECT_EQ(s.renderProgressStart, row.start);
        EXPECT_EQ(s.renderProgressEnd, row.end) << row.duration;
    }
}

TEST(ExportProgressSnapshot, EachKindHasItsTitleEstimatesAndRows)
{
    // One export is altered in place for all three kinds. Each snapshot is built before the next
    // change, so the later options do not reach the earlier ones.
    PendingExport pending = videoExport(100);
    pending.options.soundQuality = EditorExportSoundQuality::off;
    pending.options.resolution = EditorExportResolution::p1080;
    const auto video = makeExportProgressSnapshot(pending, kOutput, false, kStart);
    EXPECT_EQ(video.title, "Exporting video");
    EXPECT_EQ(video.fileName, "Demo.mp4");
    EXPECT_EQ(video.startedAt, kStart);
    EXPECT_EQ(video.phase, "Preparing export");
    EXPECT_EQ(video.phaseDetail, "Setting up the destination and export settings.");
    // The snapshot must carry the same figures as the estimate functions, so that the progress
    // screen and the export options agree.
    EXPECT_EQ(video.estimatedFileSizeBytes, estimatedExportFileSizeBytes(pending));
    EXPECT_EQ(video.estimatedDurationSeconds, estimatedExportDurationSeconds(pending));
    EXPECT_EQ(cells(video, false),
              (std::vector<QString>{"Format=MP4", "FPS=30 fps", "Resolution=1920 x 1080",
                                    "Quality=High", "Sound=Muted", "Destination=Exports"}));

    pending.options.audioQuality = EditorExportAudioQuality::medium;
    // The audio-only flag decides here, as the target is still video. An audio export counts as
    // one frame, its window starts earlier at 0.18, and the rows for frame rate, resolution and
    // sound disappear.
    const auto audio = makeExportProgressSnapshot(pending, kOutput, true, kStart);
    EXPECT_EQ(audio.title, "Exporting audio");
    EXPECT_NEAR(audio.estimatedDurationSeconds, 5.3, 1e-9);
    EXPECT_EQ(audio.estimatedFileSizeBytes, 2000000);
    EXPECT_EQ(audio.totalFrames, 1);
    EXPECT_EQ(audio.renderProgressStart, 0.18);
    EXPECT_EQ(audio.phaseDetail, "Setting up the destination and audio mix.");
    EXPECT_EQ(cells(audio, false),
              (std::vector<QString>{"Format=M4A", "Quality=Medium", "Bitrate=160 kbps",
                                    "Destination=Exports"}));

    pending.options.target = EditorExportTarget::image;
    pending.options.imagePixelDensity = EditorImagePixelDensity::x1;
    // With the flag off again the image target takes effect. The audio quality set above stays in
    // the options but produces no row.
    const auto still = makeExportProgressSnapshot(pending, kOutput, false, kStart);
    EXPECT_EQ(still.title, "Exporting image");
    EXPECT_EQ(still.totalFrames, 1);
    EXPECT_EQ(still.renderProgressStart, 0.25);
    EXPECT_EQ(still.renderProgressEnd, 0.96);
    EXPECT_EQ(cells(still, true), (std::vector<QString>{"format", "pixel-density", "resolution",
                                                        "quality", "destination"}));
    // Index 2 is the resolution row, according to the id order checked just before.
    EXPECT_EQ(still.settings[2].value, "1920 x 1080");
    EXPECT_NE(still.id, video.id);
}

TEST(ExportProgressModel, FramesComeFromConfirmedCountsOnlyAndNeverGoDown)
{
    auto s = videoSnapshot();
    // Progress of 0.5 lies inside the render window, yet without a reported count no frames are
    // claimed; only the phase moves on.
    applyExportProgressUpdate(s, {}, 0.5, std::nullopt);
    EXPECT_EQ(s.completedFrames, 0);
    EXPECT_EQ(exportProgressActivityText(s), "Frames pending");
    EXPECT_EQ(s.phase, "Rendering frames");

    // The thousands separator depends on the locale, so "1,200" needs a fixed one.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    applyExportProgressUpdate(s, {}, 0.6, 1200);
    EXPECT_TRUE(s.hasConfirmedFrameProgress);
    // A late report with a lower count is ignored, and 1200 stays.
    applyExportProgressUpdate(s, {}, 0.62, 900);
    EXPECT_EQ(s.completedFrames, 1200);
    applyExportProgressUpdate(s, {}, 0.63, std::nullopt); // no count: the confirmed one stays
    EXPECT_EQ(exportProgressActivityText(s, english), "Frame 1,200 of 1,200");
    applyExportProgressUpdate(s, {}, 0.7, 5000); // never past the total
    EXPECT_EQ(s.completedFrames, 1200);

    auto finishing = videoSnapshot();
    // At 0.995 the export is finishing, so all frames count as done although none was ever
    // confirmed.
    applyExportProgressStep(finishing, 0.995, QStringLiteral("Finishing up"), std::nullopt);
    EXPECT_EQ(finishing.completedFrames, finishing.totalFrames);

    // A single frame counts from the render window.
    auto still = videoSnapshot();
    // Turns the snapshot into one like a still image, with one frame and a window of 0.25 to 0.96.
    still.totalFrames = 1;
    still.renderProgressStart = 0.25;
    still.renderProgressEnd = 0.96;
    // 0.5 is only 35 % into the window (0.25 of 0.71), yet the single frame already counts;
    // flooring the share, as is done for many frames, would give 0. Exactly at the start of the
    // window the count is still 0.
    EXPECT_EQ(completedExportFrameCount(0.5, still), 1);
    EXPECT_EQ(completedExportFrameCount(0.25, still), 0);
    applyExportProgressUpdate(still, {}, 0.5, std::nullopt);
    EXPECT_EQ(still.completedFrames, 1);
    // A one-frame export has no useful "Frame 1 of 1", so the text stays general even though the
    // frame is counted.
    EXPECT_EQ(exportProgressActivityText(still), "Preparing");
    // Many frames: the window's share, floored.
    EXPECT_EQ(completedExportFrameCount(0.6, videoSnapshot()), 608);
}

TEST(ExportProgressModel, PhasesAndDetailsFollowTheProgressScale)
{
    auto s = videoSnapshot();
    // Several rows sit right on the border of a phase. 0.22 already renders, and 0.97, the end of
    // the usual MP4 window, still does, while 0.975 is encoding. Moving a render window means
    // checking these borders too.
    const struct {
        double p;
        const char* phase;
        const char* image;
    } table[] = {
        {0.0, "Preparing destination", "Preparing destination"},
        {0.035, "Collecting media", "Collecting media"},
        {0.1, "Building timeline", "Building timeline"},
        {0.19, "Preparing frames", "Preparing image"},
        {0.2, "Validating export", "Validating export"},
        {0.22, "Rendering frames", "Rendering image"},
        {0.97, "Rendering frames", "Rendering image"},
        {0.975, "Encoding final video", "Encoding final video"},
        {0.995, "Finishing up", "Finishing up"},
    };
    // Only the frame count differs, and that alone switches the wording from frames to image.
    auto single = s;
    single.totalFrames = 1;
    for (const auto& row : table) {
        EXPECT_EQ(exportProgressPhase(row.p, s), row.phase) << row.p;
        EXPECT_EQ(exportProgressPhase(row.p, single), row.image) << row.p;
    }
    EXPECT_EQ(exportProgressDetail(0.2, s),
              "Checking the video composition and compatible export presets.");
    EXPECT_EQ(exportProgressDetail(0.19, single), "Preparing the image render.");

    // An update announcing three segments already merges at the progress it carries.
    EditorExportProgressUpdate update;
    // The segment count changes the meaning of 0.975: the table gives "Encoding final video"
    // there, but with several segments that stretch is the merge. The count has to be stored
    // before the phase is chosen, or this first update would still show encoding.
    update.totalSegments = 3;
    update.currentSegment = 3;
    applyExportProgressUpdate(s, update, 0.975, std::nullopt);
    EXPECT_EQ(s.phase, "Merging segments");
    EXPECT_EQ(s.phaseDetail,
              "Combining the completed temporary segment files into the final video.");
    EXPECT_EQ(exportProgressActivityText(s), "Segment 3 of 3");
    EXPECT_EQ(exportProgressElapsedSubtitle(s), "Segment 3 of 3");
    // This update names a saved file and sets no segment numbers. Fields that are not set leave
    // the snapshot's values alone, so the total of 3 survives.
    EditorExportProgressUpdate saved;
    saved.savedSegmentFileName = QStringLiteral("Demo segment 03 of 03.mp4");
    applyExportProgressUpdate(s, saved, 0.98, std::nullopt);
    EXPECT_EQ(s.totalSegments, 3); // kept
    // The name of the saved file now takes precedence over "Segment 3 of 3" in the subtitle.
    EXPECT_EQ(exportProgressElapsedSubtitle(s), "Saved Demo segment 03 of 03.mp4");
    EXPECT_EQ(exportProgressElapsedSubtitle(videoSnapshot()), "Timer running");
}

TEST(ExportProgressModel, AnExporterPhaseTravelsWithItsDetail)
{
    auto s = videoSnapshot();
    EditorExportProgressUpdate update;
    // A phase given by the exporter wins over the one derived from progress, which would be
    // "Rendering frames" at 0.3.
    update.phase = QStringLiteral("Mixing audio");
    update.detail = QStringLiteral("Combining the timeline audio.");
    applyExportProgressUpdate(s, update, 0.3, std::nullopt);
    EXPECT_EQ(s.phase, "Mixing audio");
    EXPECT_EQ(s.phaseDetail, "Combining the timeline audio.");
    update.phase = QStringLiteral("Writing");
    // A phase without a detail clears the old one. Keeping it would describe mixing audio under
    // the title "Writing".
    update.detail.reset();
    applyExportProgressUpdate(s, update, 0.4, std::nullopt);
    EXPECT_EQ(s.phase, "Writing");
    EXPECT_FALSE(s.phaseDetail);
}

TEST(ExportProgressModel, RemainingTimeBlendsTheEstimateWithThePace)
{
    auto s = videoSnapshot();
    s.estimatedDurationSeconds = 100;
    s.progress = 0.5;
    const QDateTime later = kStart.addSecs(60);
    // Half done after 60 s, the pace alone suggests another 60 s, while the estimate of 100 s
    // scaled by the remaining half suggests 50 s. The result of 53 s lies between them, nearer to
    // the estimate.
    EXPECT_NEAR(estimatedExportRemainingSeconds(s, later), 53, 1e-9);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto text = exportProgressTimingText(s, later, english);
    EXPECT_EQ(text.remaining, "About 53s remaining");
    // The completion time is now plus the remaining 53 s, in local time. The expectation makes the
    // same conversion, so the test does not depend on the machine's time zone.
    EXPECT_EQ(text.completion,
              english.toString(later.addSecs(53).toLocalTime().time(), QLocale::ShortFormat));

    s.progress = 0.02; // early: the estimate scaled by what is left
    EXPECT_NEAR(estimatedExportRemainingSeconds(s, later), 98, 1e-9);
    s.progress = 0.5; // within the first second
    // After half a second the pace says too little, so only the scaled estimate counts: 100 × 0.5
    // = 50 s.
    EXPECT_NEAR(estimatedExportRemainingSeconds(s, kStart.addMSecs(500)), 50, 1e-9);
    s.progress = 0.9; // behind pace the result is still at least 1 s
    EXPECT_GE(estimatedExportRemainingSeconds(s, kStart.addSecs(1000)), 1);
    // Negative progress is treated as none, and the full estimate comes back even though 60 s have
    // passed.
    s.progress = -0.1;
    EXPECT_EQ(estimatedExportRemainingSeconds(s, later), 100);
    // From the value where the phase reads "Finishing up", nothing is left to count down and the
    // text changes to "Almost done".
    s.progress = 0.995;
    EXPECT_EQ(estimatedExportRemainingSeconds(s, later), 0);
    EXPECT_EQ(exportProgressTimingText(s, later).remaining, "Almost done");
}

TEST(ExportProgressModel, ElapsedTimerText)
{
    // Seconds are cut off, not rounded as in the estimate texts: 7.9 s shows 0:07. Hours appear
    // from 3600 s on, and minutes then get two digits. A clock that stands before the start gives
    // 0:00, even by a single millisecond.
    const struct {
        qint64 msecs;
        const char* text;
    } table[] = {{0, "0:00"},           {7900, "0:07"},  {3599'000, "59:59"}, {3600'000, "1:00:00"},
                 {7200'000, "2:00:00"}, {-1000, "0:00"}, {-1, "0:00"}};
    for (const auto& row : table)
        EXPECT_EQ(formattedExportElapsedTimerText(kStart, kStart.addMSecs(row.msecs)), row.text)
            << row.msecs;
}

} // namespace
} // namespace frambolt
