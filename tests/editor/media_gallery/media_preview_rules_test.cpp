// The library sheets' pure rules: fact labels, size estimates, validation, waveform buckets
// and bars.

#include "editor/media_gallery/media_optimization_estimates.h"
#include "editor/media_gallery/media_preview_facts.h"
#include "editor/model/media_gallery/media_preview_waveform.h"

#include <gtest/gtest.h>

#include <limits>

namespace frambolt {
namespace {

using AssetKind = MediaGalleryAssetKind;
using Mode = MediaGalleryOptimizationDestinationMode;

// The path need not exist, since the rules tested here work from the name, the kind, the size and
// the facts passed in.
MediaGalleryItem item(const QString& name, AssetKind kind, qint64 size)
{
    return MediaGalleryItem{QUrl::fromLocalFile("/library/" + name), kind, {}, {}, size};
}

TEST(MediaPreviewFactLabels, ResolutionDimensionsAndRate)
{
    // A class needs both its long and its short side, whichever way the picture stands: 3840 x
    // 1600 is too low for 4K and becomes 1440p, and 3840 x 1200 becomes 1080p. Below the classes a
    // picture gets megapixels, 800 x 600 being 0.48 and so 0.5 MP, unless it is as small as 300 x
    // 200; a movie gets its long side, at least 1. Sides are rounded first, so 1919.5 x 1079.5 is
    // 1080p.
    const struct {
        QSizeF size;
        AssetKind kind;
        const char* label;
    } classes[] = {
        {{7680, 4320}, AssetKind::video, "8K"},        {{3840, 2160}, AssetKind::video, "4K"},
        {{2160, 3840}, AssetKind::video, "4K"},        {{3840, 1600}, AssetKind::video, "1440p"},
        {{3840, 1200}, AssetKind::video, "1080p"},     {{1080, 1920}, AssetKind::video, "1080p"},
        {{1280, 720}, AssetKind::image, "720p"},       {{854, 480}, AssetKind::video, "480p"},
        {{800, 600}, AssetKind::image, "0.5 MP"},      {{300, 200}, AssetKind::image, "300 px"},
        {{800, 600}, AssetKind::video, "800 px"},      {{0, 0}, AssetKind::video, "1 px"},
        {{1919.5, 1079.5}, AssetKind::video, "1080p"},
    };
    for (const auto& c : classes)
        EXPECT_EQ(mediaGalleryResolutionLabel(c.size, c.kind), c.label)
            << c.size.width() << "x" << c.size.height();

    // Unlike the class label, this text keeps width and height in their order, and a side that is
    // less than a pixel makes the whole text a dash.
    EXPECT_EQ(mediaGalleryDimensionText({1080, 1920}), "1080 x 1920");
    EXPECT_EQ(mediaGalleryDimensionText({0.4, 600}), "-");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A rate very near 30 reads as a whole number: 29.97 is 0.03 away and snaps, while 59.94 is
    // 0.06 away from 60 and keeps two decimals. A rate of zero means a still for a picture but an
    // unknown for a movie, as NaN does.
    const struct {
        double rate;
        AssetKind kind;
        const char* label;
    } rates[] = {{29.97, AssetKind::video, "30 fps"},   {30.02, AssetKind::video, "30 fps"},
                 {23.9, AssetKind::video, "23.90 fps"}, {0, AssetKind::video, "-"},
                 {0, AssetKind::image, "Still"},        {nan, AssetKind::video, "-"},
                 {59.94, AssetKind::video, "59.94 fps"}};
    for (const auto& c : rates)
        EXPECT_EQ(mediaGalleryFPSLabel(c.rate, c.kind), c.label) << c.rate;
}

TEST(MediaPreviewFactLabels, TextsByKindFromTheFacts)
{
    MediaFileFacts trace;
    // The counts are given in the order the text shows them, zooms before cursor samples. Without
    // counts the text falls back to the general one checked next.
    trace.trace = MouseTraceCounts{120, 0};
    EXPECT_EQ(mediaGalleryPreviewMetadata(item("take.json", AssetKind::json, 10), trace),
              (MediaGalleryPreviewMetadata{"JSON", "120 zoom / 0 cursor", "-", "-"}));
    EXPECT_EQ(mediaGalleryPreviewMetadata(item("other.json", AssetKind::json, 10), {}).dimensions,
              "Trace data");
    EXPECT_EQ(mediaGalleryPreviewMetadata(item("a.wav", AssetKind::sound, 10), {}),
              (MediaGalleryPreviewMetadata{"Audio", "-", "-", "-"}));
    // A picture whose size cannot be read still reads "Still"; a movie without a video
    // track reads "-" throughout.
    EXPECT_EQ(mediaGalleryPreviewMetadata(item("a.png", AssetKind::image, 10), {}),
              (MediaGalleryPreviewMetadata{"-", "-", "Still", "-"}));
    EXPECT_EQ(mediaGalleryPreviewMetadata(item("a.mp4", AssetKind::video, 10), {}),
              (MediaGalleryPreviewMetadata{}));

    MediaGalleryItem dated = item("a.wav", AssetKind::sound, 10);
    dated.contentModificationDate = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
    // Only the year is checked, which leaves the order and wording of the date free.
    EXPECT_TRUE(mediaGalleryPreviewFormattedDate(dated).contains("2026"));
}

TEST(MediaOptimizationEstimates, FactorsOfTheChosenOptions)
{
    // The same options object is changed step by step below, so each expectation depends on the
    // assignments above it.
    MediaGalleryOptimizationOptions options; // save as new, high, original
    options.audioFormat = MediaOptimizationAudioFormatOption::mp3;
    const MediaGalleryItem wav = item("voice.wav", AssetKind::sound, 1'000'000);
    EXPECT_EQ(mediaOptimizationEstimatedOutputSize(wav, options, {}), 440'800);
    // The estimate is not held to the source's size: replacing this sound at best quality is
    // expected to give 4.2 times its bytes.
    options.destinationMode = Mode::replace;
    options.quality = MediaOptimizationQuality::best;
    EXPECT_EQ(mediaOptimizationEstimatedOutputSize(wav, options, {}), 4'200'000);
    // Neither an empty sound nor a 500-byte trace gives a tiny or zero estimate; both come out at
    // 12,288 bytes.
    EXPECT_EQ(
        mediaOptimizationEstimatedOutputSize(item("empty.wav", AssetKind::sound, 0), options, {}),
        12'288);
    EXPECT_EQ(
        mediaOptimizationEstimatedOutputSize(item("t.json", AssetKind::json, 500), options, {}),
        12'288);

    const QSizeF photo(4000, 3000);
    using R = MediaOptimizationResolution;
    // The long side is brought to 1920 and the factor squared for the area: 1920 / 4000 = 0.48,
    // and 0.48 x 0.48 = 0.2304. For 720p it is 1280 / 4000 = 0.32, which gives 0.1024.
    EXPECT_DOUBLE_EQ(mediaOptimizationImageAreaScale(photo, R::p1080), 0.2304);
    EXPECT_DOUBLE_EQ(mediaOptimizationImageAreaScale(photo, R::p720), 0.1024);
    // The long side alone would give 0.128 squared, about 0.016, so 0.08 acts as a lower limit.
    // The movie of the same size below stops at 0.12.
    EXPECT_DOUBLE_EQ(mediaOptimizationImageAreaScale(QSizeF(10000, 2000), R::p720), 0.08);
    // A picture smaller than the target is not enlarged, and one of unknown size is not scaled, so
    // both keep the factor 1.
    EXPECT_DOUBLE_EQ(mediaOptimizationImageAreaScale(QSizeF(800, 600), R::p720), 1);
    EXPECT_DOUBLE_EQ(mediaOptimizationImageAreaScale(std::nullopt, R::p720), 1);
    EXPECT_DOUBLE_EQ(
        mediaOptimizationVideoResolutionScale(MediaSourceVideoFacts{10000, 2000, 30}, R::p720),
        0.12);

    using F = MediaOptimizationFPS;
    // The factor is the target rate over the source rate, as in 24 / 30 = 0.8, but it is capped:
    // 60 / 24 would be 2.5 and gives 1.2. Keeping the original rate gives 1.
    const struct {
        double source;
        F target;
        double factor;
    } rates[] = {{60, F::fps30, 0.5},
                 {24, F::fps60, 1.2},
                 {30, F::fps24, 0.8},
                 {60, F::fps24, 0.4},
                 {60, F::original, 1}};
    for (const auto& c : rates)
        EXPECT_DOUBLE_EQ(
            mediaOptimizationFrameRateScale(MediaSourceVideoFacts{1920, 1080, c.source}, c.target),
            c.factor)
            << c.source;
    EXPECT_DOUBLE_EQ(mediaOptimizationFrameRateScale(std::nullopt, F::fps30), 1);

    // A 1,000,000-byte movie of 60 fps saved as MP4 at 30 fps, compact.
    MediaFileFacts movie;
    // The source rate must be among the facts, because without them the frame rate factor would be
    // 1 and the estimate twice as large.
    movie.video = MediaSourceVideoFacts{1920, 1080, 60};
    MediaGalleryOptimizationOptions video;
    video.fps = F::fps30;
    video.quality = MediaOptimizationQuality::compact;
    // The factors multiply, with 30 / 60 = 0.5 for the frame rate, and the product is rounded to a
    // whole byte count: 220,800.
    EXPECT_EQ(mediaOptimizationEstimatedOutputSize(item("m.mov", AssetKind::video, 1'000'000),
                                                   video, movie),
              std::llround(1'000'000 * 0.5 * 0.48 * 0.92));
    // A GIF replaced keeps the format factor 1.
    EXPECT_DOUBLE_EQ(mediaOptimizationImageFormatScale("gif"), 1.0);
}

TEST(MediaOptimizationEstimates, FormatsTitlesAndValidation)
{
    // Names are matched without regard to case, and related extensions share a format, such as m4v
    // with MP4 and aac with M4A. FLAC has no matching choice and gives nullopt.
    EXPECT_EQ(mediaOptimizationImageFormat("JPEG"), ImageExportFormat::jpg);
    EXPECT_EQ(mediaOptimizationVideoFormat("m4v"), VideoExportFormat::mp4);
    EXPECT_EQ(mediaOptimizationAudioFormat("aac"), MediaOptimizationAudioFormatOption::m4a);
    EXPECT_EQ(mediaOptimizationAudioFormat("flac"), std::nullopt);

    MediaGalleryOptimizationOptions saveAsNew;
    MediaGalleryOptimizationOptions replace;
    replace.destinationMode = Mode::replace;
    // Replacing keeps the file's own format, so the title is its extension in capitals; saving as
    // new shows the format chosen in the options, which is MP4 by default.
    EXPECT_EQ(mediaOptimizationResolvedFormatTitle(item("clip.MOV", AssetKind::video, 1), replace),
              "MOV");
    EXPECT_EQ(
        mediaOptimizationResolvedFormatTitle(item("clip.MOV", AssetKind::video, 1), saveAsNew),
        "MP4");
    EXPECT_EQ(mediaOptimizationResolvedFormatTitle(item("t.json", AssetKind::json, 1), saveAsNew),
              "JSON");

    // The rows pair the three things that decide: the kind, the destination and whether FFmpeg is
    // there. Traces are refused even with FFmpeg, pictures run without it, and movies and sounds
    // need it. Replacing also depends on the extension, so a GIF may be saved as new but not
    // replaced, and FLAC may be replaced although it is no export choice.
    const struct {
        MediaGalleryItem item;
        MediaGalleryOptimizationOptions options;
        bool ffmpeg;
        const char* message; // nullptr: may run
    } cases[] = {
        {item("t.json", AssetKind::json, 1), saveAsNew, true,
         "Optimization isn't available for JSON files."},
        {item("anim.gif", AssetKind::image, 1), replace, true,
         "Replace is not available for GIF files."},
        {item("anim.gif", AssetKind::image, 1), saveAsNew, false, nullptr},
        {item("photo.JPEG", AssetKind::image, 1), replace, false, nullptr},
        {item("clip.MOV", AssetKind::video, 1), replace, true, nullptr},
        {item("clip.webm", AssetKind::video, 1), replace, true,
         "Replace is not available for WEBM files."},
        {item("clip.mp4", AssetKind::video, 1), saveAsNew, false,
         "FFmpeg is required to optimize video files. Install it with \u201csudo apt install "
         "ffmpeg\u201d, then try again."},
        {item("voice.flac", AssetKind::sound, 1), replace, true, nullptr},
        {item("voice.opus", AssetKind::sound, 1), replace, true,
         "Replace is not available for OPUS files."},
        {item("voice.wav", AssetKind::sound, 1), saveAsNew, false,
         "FFmpeg is required to optimize sound files. Install it with \u201csudo apt install "
         "ffmpeg\u201d, then try again."},
    };
    for (const auto& c : cases) {
        const auto message = mediaOptimizationValidationMessage(c.item, c.options, c.ffmpeg);
        // The two outcomes are compared separately, because a QString made from nullptr would be
        // an empty message and not the nullopt that means the job may run.
        if (c.message)
            EXPECT_EQ(message, QString(c.message)) << c.item.url.toString().toStdString();
        else
            EXPECT_EQ(message, std::nullopt) << c.item.url.toString().toStdString();
    }
}

TEST(MediaPreviewWaveform, BucketsForDisplay)
{
    // With 192 levels in 96 buckets no pair is split. The mean of a pair is 0.4 and 0.82 of its
    // peak is 0.492, so the peak decides.
    std::vector<float> levels(192);
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = float(i % 2 == 0 ? 0.2 : 0.6); // pairs (0.2, 0.6)
    const auto buckets = mediaGalleryPreviewWaveformLevels(levels, 96);
    ASSERT_EQ(buckets.size(), 96u);
    for (float bucket : buckets) // each bucket exactly one pair: max(0.82 × 0.6, 0.4)
        EXPECT_FLOAT_EQ(bucket, 0.82f * 0.6f);

    // Fewer than twelve buckets are raised to twelve, but asking for none gives none, and so does
    // an empty input.
    EXPECT_EQ(mediaGalleryPreviewWaveformLevels(levels, 4).size(), 12u);
    EXPECT_TRUE(mediaGalleryPreviewWaveformLevels(levels, 0).empty());
    EXPECT_TRUE(mediaGalleryPreviewWaveformLevels({}, 96).empty());
    const std::vector<float> one{0.5f};
    // With fewer levels than buckets the level is repeated. Its mean of 0.5 beats 0.82 x 0.5 =
    // 0.41, so the value comes through unchanged.
    EXPECT_EQ(mediaGalleryPreviewWaveformLevels(one, 96), std::vector<float>(96, 0.5f));
    // Twelve buckets of four levels each: a lone peak gives 0.82 of it, an even run its mean.
    std::vector<float> peaks;
    // Each group has a mean of 0.25, well below 0.82 of its peak, so the peak rule decides in
    // every bucket.
    for (int i = 0; i < 12; ++i)
        peaks.insert(peaks.end(), {1, 0, 0, 0});
    EXPECT_EQ(mediaGalleryPreviewWaveformLevels(peaks, 12), std::vector<float>(12, 0.82f));
    // The request for 4 becomes 12 here as well, so each bucket takes two of the 24 levels.
    EXPECT_EQ(mediaGalleryPreviewWaveformLevels(std::vector<float>(24, 0.5f), 4),
              std::vector<float>(12, 0.5f));
}

TEST(MediaPreviewWaveform, BarsLightUpToThePlaybackPosition)
{
    const auto levels = mediaGalleryPreviewPlaceholderLevels();
    ASSERT_EQ(levels.size(), 24u);
    const auto lit = [](const MediaPreviewWaveformLayout& layout) {
        return std::count_if(layout.bars.begin(), layout.bars.end(),
                             [](const auto& bar) { return bar.lit; });
    };
    // At position 0 the first bar is lit all the same, so the row is never wholly dark. The
    // playhead shows only between the two ends, not at 0 or at 1.
    const auto start = mediaGalleryPreviewWaveformLayout(levels, 600, 140, 0);
    EXPECT_EQ(lit(start), 1);
    EXPECT_TRUE(start.bars.front().lit);
    EXPECT_FALSE(start.playhead);
    const auto end = mediaGalleryPreviewWaveformLayout(levels, 600, 140, 1);
    EXPECT_EQ(lit(end), 24);
    EXPECT_FALSE(end.playhead);
    const auto half = mediaGalleryPreviewWaveformLayout(levels, 600, 140, 0.5);
    EXPECT_EQ(lit(half), 12); // bars 0 … 11.5
    ASSERT_TRUE(half.playhead);
    // Centred: equal room on both sides.
    EXPECT_NEAR(start.bars.front().rect.left(), 600 - start.bars.back().rect.right(), 1e-9);
    // A single bar stands in the middle.
    const std::vector<float> single{0.5f};
    const auto alone = mediaGalleryPreviewWaveformLayout(single, 100, 140, 0);
    EXPECT_DOUBLE_EQ(alone.bars.front().rect.center().x(), 50);
    // A quiet level keeps the minimum height of 16.
    const std::vector<float> quiet{0.0f, 1.0f};
    // A full level reaches 106 of the 140 available, so even the loudest bar leaves 34 free.
    const auto heights = mediaGalleryPreviewWaveformLayout(quiet, 100, 140, 0);
    EXPECT_DOUBLE_EQ(heights.bars[0].rect.height(), 16);
    EXPECT_DOUBLE_EQ(heights.bars[1].rect.height(), 106);
}

} // namespace
} // namespace frambolt
