/*
 * Pins down the geometry and naming rules behind screen captures using fixed inputs, with no live
 * display involved. Two coordinate spaces run through the cases: root space with y down, and
 * screen space with y up. They are mirrored about a reference height, and region and crop
 * selections arrive in screen space. The screenshot case follows one image through cropping,
 * scaling and encoding, and hands the HEIC result to the external heif-convert program. The naming
 * case creates files in a temporary folder, so its steps depend on their order.
 */
#include "capture/capture_file_names.h"
#include "capture/screen/capture_targets.h"
#include "capture/recording/recording_segments.h"
#include "capture/geometry/screen_geometry.h"
#include "capture/screen/screenshot_image.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace frambolt;

TEST(ScreenGeometry, EvenDimensionAndRecordingSize)
{
    // The value is rounded first, then an odd result drops by one, and nothing goes below 2. So
    // 1079.5 becomes 1080, where plain truncation would give 1078, and 1080.5 becomes 1081 and
    // then 1080. Zero and negative input also give 2.
    const std::pair<double, int> even[] = {{0, 2},         {1.2, 2}, {2, 2},       {2.5, 2},
                                           {3, 2},         {4, 4},   {1081, 1080}, {1079.5, 1080},
                                           {1080.5, 1080}, {-7, 2}};
    for (auto [in, out] : even)
        EXPECT_EQ(evenDimension(in), out) << in;

    struct Case {
        QSizeF source;
        RecordingResolution resolution;
        QSize expected;
    };
    // The resolution sets the short side and the other side follows the source's shape: 1800 to
    // 1080 is a factor of 0.6, so 2880 becomes 1728. A portrait source keeps its orientation,
    // small sources are scaled up, and an empty one gets 1920 x 1080. For 641 x 481 the width is
    // 641 * 720 / 481 = 959.5, which ends as the even 960.
    const Case cases[] = {
        {{2880, 1800}, RecordingResolution::p1080, {1728, 1080}},
        {{2880, 1800}, RecordingResolution::p4k, {3456, 2160}},
        {{1080, 1920}, RecordingResolution::p720, {720, 1280}},
        {{1000, 1000}, RecordingResolution::p720, {720, 720}},
        {{0, 0}, RecordingResolution::p1080, {1920, 1080}},
        {{1920, 1080}, RecordingResolution::p1080, {1920, 1080}},
        {{641, 481}, RecordingResolution::p720, {960, 720}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordingSize(c.source, c.resolution), c.expected) << c.source.width();
}

TEST(ScreenGeometry, ConversionsMirrorAboutTheReferenceHeight)
{
    const QRect one[] = {QRect(0, 0, 1440, 900)};
    const double h = referenceHeight(one);
    EXPECT_EQ(h, 900);
    EXPECT_EQ(rootPointFromScreen({100, 100}, h), QPointF(100, 800));
    // A rectangle's origin moves to its opposite horizontal edge when y flips, so the height
    // counts too: 900 - (100 + 50) = 750. Flipping only the origin, as for a point, would give
    // 800.
    EXPECT_EQ(rootRectFromScreen({100, 100, 200, 50}, h), QRectF(100, 750, 200, 50));
    EXPECT_EQ(screenRectFromRoot(rootRectFromScreen({100, 100, 200, 50}, h), h),
              QRectF(100, 100, 200, 50));
    // Two monitors, the second lower and to the right: H is the lowest bottom edge.
    const QRect two[] = {QRect(0, 0, 1920, 1080), QRect(1920, 200, 1280, 1024)};
    // The second monitor's bottom edge is 200 + 1024 = 1224, below the first one's 1080, although
    // the first is taller.
    EXPECT_EQ(referenceHeight(two), 1224);
    EXPECT_EQ(referenceHeight(std::span<const QRect>{}), 0);
}

namespace {

// Display A is both the first entry and the one flagged true. B is shorter, which leaves a strip
// below it, from y 1024 to 1080, that belongs to no display.
std::vector<DisplayInfo> twoDisplays()
{
    return {DisplayInfo{10, QStringLiteral("A"), QRect(0, 0, 1920, 1080), true},
            DisplayInfo{20, QStringLiteral("B"), QRect(1920, 0, 1280, 1024), false}};
}

} // namespace

TEST(CaptureTargets, StaleIdsFailInsteadOfFallingBack)
{
    const auto displays = twoDisplays();
    // With no id requested a default display is chosen. An id that matches nothing, such as 99,
    // must give no display, or a recording could silently capture the wrong screen.
    EXPECT_EQ(resolvedDisplay(displays, std::nullopt)->id, 10u);
    EXPECT_EQ(resolvedDisplay(displays, 20u)->id, 20u);
    EXPECT_EQ(resolvedDisplay(displays, 99u), std::nullopt);
    EXPECT_EQ(resolvedDisplay({}, std::nullopt), std::nullopt);

    const std::vector<CapturableWindowInfo> windows = {
        {1, 0, {}, {}, QRect(0, 0, 120, 500)}, // not wider than 120
        {2, 0, {}, {}, QRect(0, 0, 121, 121)},
        {3, 0, {}, {}, QRect(0, 0, 800, 600)},
    };
    // Without an id the first window that is large enough wins, not the largest: window 1 fails
    // with a width of exactly 120, and window 2 passes at 121 although window 3 is bigger.
    EXPECT_EQ(resolveWindow(windows, std::nullopt)->id, 2u);
    EXPECT_EQ(resolveWindow(windows, 3u)->id, 3u);
    EXPECT_EQ(resolveWindow(windows, 77u), std::nullopt);
}

TEST(CaptureTargets, RegionsResolveToTheirDisplayOrFail)
{
    const auto displays = twoDisplays();
    const double h = 1080; // lowest bottom edge of the two
    // Midpoint on display B (screen space y up: root y 100..300 is screen y 780..980).
    const QRectF onB(2000, 780, 400, 200);
    // The midpoint is (2200, 880) in screen space, which is root (2200, 200) and inside B. The
    // source rectangle stays in root coordinates shared by both displays, so its x is 2000 and not
    // 80; its y is 1080 - 980 = 100.
    EXPECT_EQ(displayForRegion(displays, onB, h)->id, 20u);
    EXPECT_EQ(regionSourceRect(*displayForRegion(displays, onB, h), onB, h),
              QRect(2000, 100, 400, 200));
    // Midpoint off every display but overlapping A: recorded from A, clipped.
    const QRectF mostlyOff(-300, 900, 400, 400);
    EXPECT_EQ(displayForRegion(displays, mostlyOff, h)->id, 10u);
    // In root space the region spans x -300..100 and y -220..180. Only 0..100 by 0..180 lies on A.
    EXPECT_EQ(regionSourceRect(twoDisplays()[0], mostlyOff, h), QRect(0, 0, 100, 180));
    // Entirely off every display: no display, so nothing is recorded.
    EXPECT_EQ(displayForRegion(displays, QRectF(5000, 5000, 100, 100), h), std::nullopt);
    // A sliver of 2 pixels on the display is not a recording.
    EXPECT_EQ(regionSourceRect(twoDisplays()[0], QRectF(-98, 500, 100, 100), h), std::nullopt);
    // Here points are in root space. The x of 1919.5 lies within A's last pixel column, which a
    // comparison with an integer right edge of 1919 would miss.
    EXPECT_EQ(displayIDContaining(displays, QPointF(1919.5, 10)), 10u);
    EXPECT_EQ(displayIDContaining(displays, QPointF(2000, 1050)), std::nullopt);
}

TEST(CaptureTargets, WindowListSkipsSmallWindowsAndSortsIgnoringCase)
{
    // The limit here is lower than the one for the default window: a side of 60 is dropped and 61
    // is kept. Windows 3 and 5 differ only in case, so they must keep their input order.
    const std::vector<CapturableWindowInfo> windows = {
        {1, 0, QStringLiteral("beta"), QStringLiteral("App"), QRect(0, 0, 300, 300)},
        {2, 0, QStringLiteral("tiny"), QStringLiteral("App"), QRect(0, 0, 60, 300)},
        {3, 0, QStringLiteral("Alpha"), QStringLiteral("App"), QRect(0, 0, 300, 300)},
        {4, 0, std::nullopt, std::nullopt, QRect(0, 0, 300, 61)},
        {5, 0, QStringLiteral("alpha"), QStringLiteral("App"), QRect(0, 0, 300, 300)},
    };
    const auto list = capturableWindowList(windows);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].displayName(), QStringLiteral("App - Alpha"));
    EXPECT_EQ(list[1].displayName(), QStringLiteral("App - alpha")); // stable among equals
    EXPECT_EQ(list[2].displayName(), QStringLiteral("App - beta"));
    // A window with neither title nor application name is still listed, with a substitute
    // application name and an empty title.
    EXPECT_EQ(list[3], (CaptureWindow{4, QStringLiteral("Unknown App"), QString()}));
}

TEST(ScreenshotImage, CropScaleAndEncode)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The image has y down, so the selection of screen y 0..30 covers rows 70..99. Row 80
    // therefore lands on row 10 of the crop.
    image.setPixelColor(10, 80, Qt::red); // bottom-left area in screen space
    const QRectF display(0, 0, 200, 100);
    // Screen-space selection of the bottom-left 20 x 30 pixels.
    auto crop = cropToScreenSelection(image, QRectF(0, 0, 20, 30), display);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->size(), QSize(20, 30));
    EXPECT_EQ(crop->pixelColor(10, 10), QColor(Qt::red));
    // A selection 2 wide is refused as too small, one outside the display has nothing to cut, and
    // one with no width is empty.
    EXPECT_FALSE(cropToScreenSelection(image, QRectF(0, 0, 2, 30), display));
    EXPECT_FALSE(cropToScreenSelection(image, QRectF(500, 500, 20, 20), display));
    EXPECT_FALSE(cropToScreenSelection(image, QRectF(0, 0, 0, 30), display));

    QImage big(3024, 1964, QImage::Format_RGB32);
    big.fill(Qt::white);
    // The expected size fits a factor of 0.7 with rounding: 3024 * 0.7 = 2116.8 and 1964 * 0.7 =
    // 1374.8.
    EXPECT_EQ(resizedImageIfNeeded(big, screenshotScale(CaptureQuality::compact)).size(),
              QSize(2117, 1375));
    EXPECT_EQ(resizedImageIfNeeded(big, 1.0).size(), big.size());
    EXPECT_EQ(resizedImageIfNeeded(image, 0.0).size(), QSize(20, 10)); // raised to 0.1

    for (auto format : {ImageExportFormat::png, ImageExportFormat::jpg, ImageExportFormat::tiff}) {
        const QByteArray bytes = encodeScreenshot(image, format, CaptureQuality::best);
        ASSERT_FALSE(bytes.isEmpty()) << rawValue(format).toStdString();
        QImage decoded;
        // TIFF is not decoded here; its header and size are checked further down.
        if (format != ImageExportFormat::tiff) {
            ASSERT_TRUE(decoded.loadFromData(bytes));
            EXPECT_EQ(decoded.size(), image.size());
        }
    }
    // PNG ignores the quality; JPEG best is the largest.
    EXPECT_EQ(encodeScreenshot(image, ImageExportFormat::png, CaptureQuality::best),
              encodeScreenshot(image, ImageExportFormat::png, CaptureQuality::compact));
    // A picture with much detail is needed because a nearly flat one could encode to about the
    // same size at either quality.
    QImage detailed(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            detailed.setPixel(x, y, qRgb(x, y, (x * y) % 256));
    EXPECT_GT(encodeScreenshot(detailed, ImageExportFormat::jpg, CaptureQuality::best).size(),
              encodeScreenshot(detailed, ImageExportFormat::jpg, CaptureQuality::compact).size());
    // The TIFF is little-endian baseline with the pixels uncompressed.
    const QByteArray tiff =
        encodeScreenshot(detailed, ImageExportFormat::tiff, CaptureQuality::best);
    // The length is given explicitly because the signature ends in a NUL byte, which a plain C
    // string would lose.
    EXPECT_TRUE(tiff.startsWith(QByteArray("II*\0", 4)));
    EXPECT_GE(tiff.size(), 256 * 256 * 3);

    // HEIC through libheif, read back by libheif's own tool; best keeps more than compact.
    const QByteArray heic =
        encodeScreenshot(detailed, ImageExportFormat::heic, CaptureQuality::best);
    ASSERT_FALSE(heic.isEmpty());
    // The first four bytes hold the box size, so the type and brand start at offset 4.
    EXPECT_EQ(heic.mid(4, 8), QByteArray("ftypheic"));
    EXPECT_GT(heic.size(),
              encodeScreenshot(detailed, ImageExportFormat::heic, CaptureQuality::compact).size());
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("shot.heic")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(heic);
    file.close();
    QProcess convert;
    convert.start(QStringLiteral("heif-convert"),
                  {file.fileName(), dir.filePath(QStringLiteral("shot.png"))});
    // This also fails when heif-convert cannot be started, so the tool must be on the PATH.
    ASSERT_TRUE(convert.waitForFinished(30000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    const QImage back(dir.filePath(QStringLiteral("shot.png")));
    ASSERT_EQ(back.size(), detailed.size());
    // The pixel is (200, 60, 224). Only red and green are compared: they change by one per pixel,
    // while blue jumps by 60 from one column to the next, which lossy coding blurs.
    const QColor expected = detailed.pixelColor(200, 60);
    const QColor decoded = back.pixelColor(200, 60);
    EXPECT_NEAR(decoded.red(), expected.red(), 24);
    EXPECT_NEAR(decoded.green(), expected.green(), 24);
}

TEST(CaptureFileNames, StampAndNeverReplacingNames)
{
    const QDateTime evening(QDate(2026, 12, 12), QTime(21, 47, 5));
    EXPECT_EQ(captureTimeStamp(evening), QStringLiteral("2026-12-12-at-09-47-05-pm"));
    // Midnight is hour 12 of the 12-hour clock, not 00.
    EXPECT_EQ(captureTimeStamp(QDateTime(QDate(2026, 3, 4), QTime(0, 5, 7))),
              QStringLiteral("2026-03-04-at-12-05-07-am"));

    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString first =
        freeCaptureFilePath(folder, QStringLiteral("screenshot"), QStringLiteral("png"), evening);
    EXPECT_TRUE(first.endsWith(QStringLiteral("/screenshot-2026-12-12-at-09-47-05-pm.png")));
    // Opening for writing creates the file, which takes the name and forces the next call to add a
    // suffix.
    QFile(first).open(QIODevice::WriteOnly);
    const QString second =
        freeCaptureFilePath(folder, QStringLiteral("screenshot"), QStringLiteral("png"), evening);
    EXPECT_TRUE(second.endsWith(QStringLiteral("/screenshot-2026-12-12-at-09-47-05-pm-2.png")));

    const QString final = folder.filePath(QStringLiteral("recording-x.mov"));
    EXPECT_EQ(recordingSegmentPath(final, 2, dir.path()),
              folder.filePath(QStringLiteral("recording-x-part-2.mov")));
    QFile(folder.filePath(QStringLiteral("recording-x-part-2.mov"))).open(QIODevice::WriteOnly);
    // The first 2 is the segment's number and the second comes from the name being taken.
    EXPECT_EQ(recordingSegmentPath(final, 2, dir.path()),
              folder.filePath(QStringLiteral("recording-x-part-2-2.mov")));
    EXPECT_EQ(uniqueMergedRecordingPath(final),
              folder.filePath(QStringLiteral("recording-x-merged.mov")));
    QFile(folder.filePath(QStringLiteral("recording-x-merged.mov"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(uniqueMergedRecordingPath(final),
              folder.filePath(QStringLiteral("recording-x-merged-2.mov")));
}
