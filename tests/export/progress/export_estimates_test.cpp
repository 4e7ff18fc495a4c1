// The pending export's stage size, extension, estimates, summary and folder.

#include "export/options/export_directory.h"
#include "export/progress/export_estimates.h"
#include "export/formats/export_stage_size.h"
#include "project/file_system.h"
#include "support/temp_home.h"

#include <QDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using R = EditorCanvasRatio;
using Res = EditorExportResolution;
using Q = EditorExportQuality;
using S = EditorExportSoundQuality;

TEST(ExportStageSize, FitsEveryRatioIntoEveryResolution)
{
    // The resolution fixes the shorter side and the ratio stretches the other: p720 gives 1280×720
    // for 16:9 and 720×960 for 3:4.
    const struct {
        Res resolution;
        QSize sizes[5]; // 16:9, 4:3, 1:1, 3:4, 9:16
    } table[] = {
        {Res::p720, {{1280, 720}, {960, 720}, {720, 720}, {720, 960}, {720, 1280}}},
        {Res::p1080, {{1920, 1080}, {1440, 1080}, {1080, 1080}, {1080, 1440}, {1080, 1920}}},
        {Res::p4k, {{3840, 2160}, {2880, 2160}, {2160, 2160}, {2160, 2880}, {2160, 3840}}},
    };
    // Columns are matched to ratios by position, so the order of allCases<R>() has to be that of
    // the sizes. A ratio added or moved in that list means changing the table as well.
    for (const auto& row : table)
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(videoExportStageSize(allCases<R>()[i], row.resolution), row.sizes[i])
                << rawValue(row.resolution).toStdString() << " " << i;
    // Sides are whole, even and at least 2.
    EXPECT_EQ(evenExportSize(1080.5, 0.4), QSize(1080, 2));
    // 3.5 becomes 4 and 961 becomes 960, which fits rounding to a whole number first and then
    // dropping an odd result by one. Cutting 3.5 straight down to an even number would give 2.
    EXPECT_EQ(evenExportSize(961, 3.5), QSize(960, 4));
}

// The canvas ratio keeps its default, so a test that needs another shape sets it on the result.
// The summary test below shows that default as 3840×2160 at 4K, which is 16:9.
PendingExport video(double duration, Res resolution, EditorExportFPS fps, ContainerFormat format,
                    Q quality, S sound)
{
    PendingExport p;
    p.timelineDuration = duration;
    p.options.target = EditorExportTarget::video;
    p.options.resolution = resolution;
    p.options.fps = fps;
    p.options.videoFormat = format;
    p.options.videoQuality = quality;
    p.options.soundQuality = sound;
    return p;
}

// Neither a duration nor a resolution is set; the estimates and the summary then work from the
// defaults, and 2x density comes out at 3840×2160.
PendingExport image(StillImageFormat format, EditorImagePixelDensity density, Q quality)
{
    PendingExport p;
    p.options.target = EditorExportTarget::image;
    p.options.imageFormat = format;
    p.options.imagePixelDensity = density;
    p.options.imageQuality = quality;
    return p;
}

TEST(ExportEstimates, TimeEstimatesAndTheirTexts)
{
    using F = EditorExportFPS;
    // The text is the rounded form of the seconds: 496.7064 becomes 497, which is 8 × 60 + 17. The
    // one-second muted 720p export and the small JPG come out at 2 s and 1 s.
    const struct {
        PendingExport pending;
        double seconds;
        const char* text;
    } table[] = {
        {video(10, Res::p1080, F::fps30, ContainerFormat::mp4, Q::high, S::high), 11.8168, "12s"},
        {video(60, Res::p4k, F::fps60, ContainerFormat::mp4, Q::high, S::high), 496.7064, "8m 17s"},
        {video(1, Res::p720, F::fps24, ContainerFormat::mov, Q::low, S::off), 2, "2s"},
        {image(StillImageFormat::png, EditorImagePixelDensity::x2, Q::high), 2.2559, "2s"},
        {image(StillImageFormat::jpg, EditorImagePixelDensity::x1, Q::low), 1, "1s"},
    };
    for (const auto& row : table) {
        const double seconds = estimatedExportDurationSeconds(row.pending);
        // The expected seconds carry four decimals, so the margin is half a unit of the last one.
        EXPECT_NEAR(seconds, row.seconds, 5e-5) << row.text;
        EXPECT_EQ(formattedExportDurationText(seconds), row.text);
    }
}

// Rounding happens before the split into units, so 59.5 turns into 60 and reads "1m", not "60s".
// Zero seconds are left out, but an hour always brings its minutes: 3600 is "1h 0m" and 3725 is
// "1h 2m 5s". Results below one second, negative input included, read "1s".
TEST(ExportEstimates, DurationTextsRoundAndCarryHoursWithMinutes)
{
    const struct {
        double seconds;
        const char* text;
    } table[] = {{0.4, "1s"},     {0.2, "1s"},        {-3, "1s"},       {45, "45s"},
                 {59.5, "1m"},    {120, "2m"},        {125.4, "2m 5s"}, {496.7, "8m 17s"},
                 {3600, "1h 0m"}, {3725, "1h 2m 5s"}, {720, "12m"}};
    for (const auto& row : table)
        EXPECT_EQ(formattedExportDurationText(row.seconds), row.text) << row.seconds;
}

TEST(ExportEstimates, SizesKeepTheirFloorsAndFollowTheOptions)
{
    using F = EditorExportFPS;
    // One second of the lowest muted setting, which the size floor of 256000 bytes catches.
    const PendingExport smallest =
        video(1, Res::p720, F::fps24, ContainerFormat::mov, Q::low, S::off);
    EXPECT_EQ(estimatedExportFileSizeBytes(smallest), 256000);
    // The video share is 3.7333 Mbit and the sound adds 0.256 Mbit. Together that is 3.9893 Mbit,
    // or 498666.67 bytes, and the fraction is cut off rather than rounded.
    const PendingExport larger =
        video(1, Res::p720, F::fps24, ContainerFormat::mp4, Q::high, S::high);
    // (24/30) × (921600/2073600 × 10.5) Mbit/s + 256 kbit/s over one second.
    EXPECT_EQ(estimatedExportFileSizeBytes(larger), 498666);
    // An empty timeline counts as 0.1 s; MOV is 15 % larger than MP4.
    PendingExport mov = video(0, Res::p4k, F::fps60, ContainerFormat::mov, Q::high, S::off);
    PendingExport mp4 = mov;
    mp4.options.videoFormat = ContainerFormat::mp4;
    // 4K has four times the pixels of 1080p and 60 fps is twice 30, so 10.5 Mbit/s grows to 84
    // Mbit/s. Over 0.1 s that makes 1050000 bytes, and 15 % more is 1207500 for MOV. Sound is off
    // and adds nothing.
    EXPECT_EQ(estimatedExportFileSizeBytes(mp4), 1050000);
    EXPECT_EQ(estimatedExportFileSizeBytes(mov), 1207500);
    // A stored Audio target is estimated as the video.
    mp4.options.target = EditorExportTarget::audio;
    EXPECT_EQ(estimatedExportFileSizeBytes(mp4), 1050000);

    // PNG at high quality counts 1.7 bytes for each pixel of the final size, so 8294400 pixels
    // give 14100480 bytes.
    EXPECT_EQ(estimatedExportFileSizeBytes(
                  image(StillImageFormat::png, EditorImagePixelDensity::x2, Q::high)),
              std::int64_t(3840 * 2160 * 1.7));
    // 0.3 s of audio is far too short to fill 64000 bytes, so this is the floor for audio files.
    // The next case is above it: 160 kbit/s over 100 s is 2000000 bytes.
    EXPECT_EQ(estimatedAudioOnlyExportFileSizeBytes(EditorExportAudioQuality::high, 0.3), 64000);
    EXPECT_EQ(estimatedAudioOnlyExportFileSizeBytes(EditorExportAudioQuality::medium, 100),
              2000000);
    EXPECT_NEAR(estimatedAudioOnlyExportDurationSeconds(EditorExportAudioQuality::medium, 100), 5.3,
                1e-9);
    // An empty timeline still gets one second, so the estimate is never zero here.
    EXPECT_EQ(estimatedAudioOnlyExportDurationSeconds(EditorExportAudioQuality::low, 0), 1);
}

TEST(ExportEstimates, SummaryAndExtensionFollowTheShownTarget)
{
    PendingExport p =
        video(5, Res::p4k, EditorExportFPS::fps60, ContainerFormat::mp4, Q::high, S::off);
    EXPECT_EQ(exportEstimateSummary(p),
              QString::fromUtf8("3840×2160 • 60 fps • MP4 • High video • Muted sound"));
    // The same export is changed step by step; 720p in 9:16 puts the 720 on the width.
    p.options.soundQuality = S::medium;
    p.canvasRatio = R::ratio9x16;
    p.options.resolution = Res::p720;
    EXPECT_EQ(exportEstimateSummary(p),
              QString::fromUtf8("720×1280 • 60 fps • MP4 • High video • Medium sound"));
    // A still image has no frame rate or sound, so the summary shows the pixel density in their
    // place.
    EXPECT_EQ(
        exportEstimateSummary(image(StillImageFormat::png, EditorImagePixelDensity::x2, Q::high)),
        QString::fromUtf8("3840×2160 • PNG • 2x • High quality"));

    EditorExportOptionValues o;
    o.videoFormat = ContainerFormat::mov;
    o.imageFormat = StillImageFormat::heic;
    o.target = EditorExportTarget::image;
    // The second argument asks for an audio-only file and outranks the stored target: the image
    // target gives heic without it and m4a with it.
    EXPECT_EQ(exportFileExtension(o, false), "heic");
    EXPECT_EQ(exportFileExtension(o, true), "m4a");
    o.target = EditorExportTarget::audio;
    // A stored audio target alone does not make an audio file. Without the flag the extension is
    // that of the video format, in line with the size estimate above.
    EXPECT_EQ(exportFileExtension(o, false), "mov");
    EXPECT_EQ(exportFileExtension(o, true), "m4a");
}

TEST(ExportDirectory, TheCapturesFolderAndBlankPathsGiveTheDesktop)
{
    test::TempHome home;
    const QUrl desktop = defaultExportDirectoryURL();
    EXPECT_EQ(desktop, FileSystem::userDesktopDirectory());
    // The captures folder is looked up rather than written out, so the comparison follows whatever
    // home directory is in effect.
    const QString captures = FileSystem::framboltOutputDirectory()->toLocalFile();
    const QString parent = QFileInfo(captures).path();
    // Blank text and different spellings of the captures folder all lead to the Desktop. The x in
    // x/../Captures is not created here, so the path has to be cleaned as text. The last two
    // spellings name the folder Captures and match only while the output directory ends in that
    // name.
    for (const QString& stored :
         {QString(), QStringLiteral("   \n"), captures, captures + QStringLiteral("/"),
          parent + QStringLiteral("/x/../Captures"), parent + QStringLiteral("/./Captures/")})
        EXPECT_EQ(currentExportDirectoryURL(stored), desktop) << stored.toStdString();

    // A folder that does not exist is kept, standardized, and not created.
    const QString missing = home.filePath(QStringLiteral("Exports/Later"));
    // The outer spaces have to go before the trailing slash can be removed, because one space
    // follows it.
    EXPECT_EQ(currentExportDirectoryURL(QStringLiteral("  ") + missing + QStringLiteral("/ ")),
              QUrl::fromLocalFile(missing));
    EXPECT_FALSE(QDir(missing).exists());
    // A folder beside the captures one is not mistaken for it.
    EXPECT_EQ(currentExportDirectoryURL(captures + QStringLiteral("2")),
              QUrl::fromLocalFile(captures + QStringLiteral("2")));
}

} // namespace
} // namespace frambolt
