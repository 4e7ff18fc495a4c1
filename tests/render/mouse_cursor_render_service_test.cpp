/*
 * Tests cursor drawing from the source pictures up to the finished bitmap. The asset tests check
 * hotspots, crop rectangles and opaque bounds; the render tests go through one helper with default
 * geometry and check colours, cache sharing, sizes and lower limits. Custom pictures are written
 * to a temporary home first, then loaded by URL, with a missing file leading back to the kind's
 * own shape. The last test draws all kinds and styles into a single sheet and saves it as a file
 * for a person to look at.
 */
#include "render/cursor/mouse_cursor_render_service.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

namespace frambolt {
namespace {

using K = MouseTraceCursorKind;
using R = MouseCursorRenderService;

const MouseTraceScreenRect kCapture{0, 0, 2000, 1000};
const QRectF kContent(0, 0, 1000, 500);

// The kind comes before the size here, while renderedCursor takes the size first. The defaults let
// a test name only the values it varies.
std::optional<RenderedMouseCursor> render(const QString& style, K kind = K::arrow,
                                          qint64 size = 300, double backing = 1,
                                          std::optional<QUrl> image = std::nullopt,
                                          QRectF content = kContent,
                                          MouseTraceScreenRect capture = kCapture)
{
    return R::renderedCursor(style, size, kind, image, content, capture, backing);
}

// Average colour of the opaque pixels of an image.
QColor meanOpaqueColour(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    double r = 0, g = 0, b = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Soft edges and shadows are partly transparent and would pull the mean away from the
            // body colour, so only nearly solid pixels count.
            if (qAlpha(p) < 250)
                continue;
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++count;
        }
    // With no solid pixel the division below would be by zero, so the result is an invalid colour
    // instead.
    if (count == 0)
        return {};
    return QColor(int(r / count), int(g / count), int(b / count));
}

TEST(CursorAssets, EveryKindHasAPictureWithItsHotspotInsideIt)
{
    const auto& assets = CursorAssets::systemBaseCursorAssets();
    for (K kind : MouseTraceCursorKinds::allCases) {
        ASSERT_TRUE(assets.contains(kind)) << MouseTraceCursorKinds::rawValue(kind).toStdString();
        const CursorAsset& asset = assets.at(kind);
        // An asset with a render crop has its own size and hotspot for the cropped picture. Both
        // must come from the same pair, since a cropped hotspot can lie outside the uncropped
        // size.
        const QSizeF size = asset.renderLogicalSize.value_or(asset.logicalSize);
        const QPointF hot = asset.renderHotspotTopLeft.value_or(asset.hotspotTopLeft);
        EXPECT_GE(hot.x(), 0);
        EXPECT_LE(hot.x(), size.width());
        EXPECT_GE(hot.y(), 0);
        EXPECT_LE(hot.y(), size.height());
        const auto picture = CursorAssets::renderedSourceImage(asset, 64, 64, true);
        ASSERT_TRUE(picture.has_value());
        EXPECT_TRUE(CursorAssets::opaquePixelBounds(*picture).has_value());
    }
    EXPECT_EQ(assets.at(K::arrow).identity, QStringLiteral("fallback-arrow"));
    EXPECT_EQ(assets.at(K::iBeam).identity, QStringLiteral("vector-system-iBeam"));
    // The shipped documents carry the standard shadow and are cropped with room for it.
    const CursorAsset& hand = assets.at(K::pointingHand);
    EXPECT_EQ(hand.shadowStyle, CursorAssets::standardSystemCursorShadowStyle());
    EXPECT_TRUE(hand.shouldApplySourceShadow);
    ASSERT_TRUE(hand.renderCropRect.has_value());
    EXPECT_TRUE(hand.renderCropRect->contains(QRectF(QPointF(0, 0), hand.logicalSize)));
    // Cropping moves the origin to the crop's top left corner, so the hotspot shifts by the same
    // amount. With a crop starting at (-4, -4), a hotspot at (5, 3) would become (9, 7).
    EXPECT_EQ(*hand.renderHotspotTopLeft, hand.hotspotTopLeft - hand.renderCropRect->topLeft());
}

TEST(CursorAssets, OpaqueBoundsCountAlphaFromSeventeen)
{
    QImage image(10, 8, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(2, 3, qRgba(0, 0, 0, 17));
    image.setPixel(6, 5, qRgba(0, 0, 0, 255));
    image.setPixel(9, 7, qRgba(0, 0, 0, 16));
    // The two counted pixels span columns 2 to 6 and rows 3 to 5, both ends included, hence 5 × 3.
    // If the pixel with alpha 16 at (9, 7) counted, the result would be 8 × 5.
    EXPECT_EQ(CursorAssets::opaquePixelBounds(image), QRect(2, 3, 5, 3));
    image.fill(Qt::transparent);
    EXPECT_EQ(CursorAssets::opaquePixelBounds(image), std::nullopt);
    EXPECT_EQ(CursorAssets::opaquePixelBounds(QImage()), std::nullopt);
}

TEST(MouseCursorRender, StylesChooseColoursAndShareCacheEntries)
{
    EXPECT_EQ(R::cacheVariant(QStringLiteral("Light"), false), QStringLiteral("Light-tinted"));
    EXPECT_EQ(R::cacheVariant(QStringLiteral("Default"), true), QStringLiteral("Default-original"));
    // Of these three styles only Default keeps the source colours; Light and Contrast tint the
    // same crosshair.
    EXPECT_TRUE(
        R::cursorAsset(QStringLiteral("Default"), K::crosshair, {})->shouldPreserveSourceColors);
    EXPECT_FALSE(
        R::cursorAsset(QStringLiteral("Light"), K::crosshair, {})->shouldPreserveSourceColors);
    EXPECT_FALSE(
        R::cursorAsset(QStringLiteral("Contrast"), K::crosshair, {})->shouldPreserveSourceColors);

    // This result stays alive through the loop, so its pixel buffer cannot be freed and its
    // address reused. Equal addresses below therefore mean shared pixels.
    const auto standard = render(QStringLiteral("Default"), K::pointingHand);
    ASSERT_TRUE(standard.has_value());
    for (const char* legacy : {"Dark", "System"}) {
        const auto same = render(QString::fromLatin1(legacy), K::pointingHand);
        ASSERT_TRUE(same.has_value());
        // The same cache entry: the very same pixels, shared.
        EXPECT_EQ(same->image.constBits(), standard->image.constBits()) << legacy;
    }

    // Default keeps the dark picture; light tints it near white; contrast near yellow.
    const QColor dark = meanOpaqueColour(standard->image);
    const QColor light = meanOpaqueColour(render(QStringLiteral("Light"), K::pointingHand)->image);
    const QColor contrast =
        meanOpaqueColour(render(QStringLiteral("Contrast"), K::pointingHand)->image);
    EXPECT_LT(dark.lightness(), 110);
    EXPECT_GT(light.lightness(), 180);
    EXPECT_GT(contrast.red(), 180);
    EXPECT_GT(contrast.green(), 150);
    EXPECT_LT(contrast.blue(), 110);
}

TEST(MouseCursorRender, ScaleSizeAndBackingScale)
{
    // 1000 × 500 content for a 2000 × 1000 area at 300 %: scale 1.5 of the arrow's 11.8 × 18.7.
    const auto big = render(QStringLiteral("Default"));
    ASSERT_TRUE(big.has_value());
    EXPECT_NEAR(big->size.width(), 17.7, 1e-9);
    EXPECT_NEAR(big->size.height(), 28.05, 1e-9);
    // The bitmap is rounded to whole pixels while the logical size keeps its fraction: 17.7 ×
    // 28.05 becomes 18 × 28. At a backing scale of 2 the doubled size is rounded, so 35.4 × 56.1
    // gives 35 × 56, not 36 × 56.
    EXPECT_EQ(big->image.size(), QSize(18, 28));
    EXPECT_NEAR(big->hotspotTopLeft.x(), 1.3 * 1.5, 1e-9);
    EXPECT_NEAR(big->hotspotTopLeft.y(), 0.6 * 1.5, 1e-9);

    const auto retina = render(QStringLiteral("Default"), K::arrow, 300, 2);
    EXPECT_EQ(retina->size, big->size);
    EXPECT_EQ(retina->image.size(), QSize(35, 56));
    EXPECT_EQ(retina->backingScale, 2);
    // A backing scale below 1 is raised to 1, so the bitmap never has fewer pixels than at normal
    // density.
    const auto half = render(QStringLiteral("Default"), K::arrow, 300, 0.5);
    EXPECT_EQ(half->image.size(), big->image.size());
    EXPECT_EQ(half->backingScale, 1);

    // A tiny content rectangle: scale floor 0.01, size floor 4 × 6, bitmap floor 6 × 6.
    const auto tiny = render(QStringLiteral("Default"), K::arrow, 100, 1, {}, QRectF(0, 0, 10, 10));
    ASSERT_TRUE(tiny.has_value());
    // By width the scale is 10 / 2000 = 0.005, raised to 0.01. The arrow would then be about 0.12
    // × 0.19, so the size floor decides both sides.
    EXPECT_EQ(tiny->size, QSizeF(4, 6));
    EXPECT_EQ(tiny->image.size(), QSize(6, 6));

    // A side of 0.5, in the content here or in the capture area below, gives no cursor at all, not
    // one at the floor size.
    EXPECT_EQ(render(QStringLiteral("Default"), K::arrow, 300, 1, {}, QRectF(0, 0, 0.5, 100)),
              std::nullopt);
    EXPECT_EQ(render(QStringLiteral("Default"), K::arrow, 300, 1, {}, kContent, {0, 0, 100, 0.5}),
              std::nullopt);
}

class MouseCursorCustomImage : public test::TempHomeTest {};

TEST_F(MouseCursorCustomImage, CustomPicturesFitTheArrowBoxAndFallBack)
{
    // 300 × 100 pixels whose visible part starts at (30, 20).
    QImage picture(300, 100, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // The temporary painter is destroyed at the end of this statement, so drawing has finished
    // before the picture is saved.
    QPainter(&picture).fillRect(QRect(30, 20, 200, 60), Qt::red);
    const QString path = home.filePath("wide.png");
    ASSERT_TRUE(picture.save(path));

    const auto asset = R::customCursorAsset(QUrl::fromLocalFile(path));
    ASSERT_TRUE(asset.has_value());
    // Both sides shrink by the same factor, 27 / 300 = 0.09, which keeps the proportions. The
    // hotspot is the top left of the visible part under that factor: (30, 20) becomes (2.7, 1.8).
    EXPECT_NEAR(asset->logicalSize.width(), 27, 1e-9);
    EXPECT_NEAR(asset->logicalSize.height(), 9, 1e-9);
    EXPECT_NEAR(asset->hotspotTopLeft.x(), 27 * 30 / 300.0, 1e-9);
    EXPECT_NEAR(asset->hotspotTopLeft.y(), 9 * 20 / 100.0, 1e-9);
    EXPECT_EQ(asset->identity, QStringLiteral("custom:") + path);

    // The kind is iBeam, yet the result must be red: a readable custom picture replaces the shape
    // of the kind.
    const auto custom =
        render(QStringLiteral("Custom"), K::iBeam, 100, 1, QUrl::fromLocalFile(path));
    ASSERT_TRUE(custom.has_value());
    EXPECT_GT(meanOpaqueColour(custom->image).red(), 200);

    // Without a readable picture: the kind's own shape in its own colours.
    const auto fallback = R::cursorAsset(QStringLiteral("Custom"), K::iBeam,
                                         QUrl::fromLocalFile(home.filePath("missing.png")));
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback->identity, QStringLiteral("vector-system-iBeam"));
    EXPECT_TRUE(fallback->shouldPreserveSourceColors);
    EXPECT_EQ(R::cursorAsset(QStringLiteral("Custom"), K::iBeam, std::nullopt)->identity,
              QStringLiteral("vector-system-iBeam"));
}

// Draws every kind (columns) in every style (rows) into one picture for visual review, the
// pointer position marked red: "cursor-review-sheet.png" in the working folder (the build's
// tests folder under ctest), or the path in FRAMBOLT_CURSOR_SHEET.
TEST(MouseCursorRender, ReviewSheetOfEveryKindAndStyle)
{
    // No picture is passed for Custom, so its row shows the fallback shapes in their own colours.
    const QStringList styles = {QStringLiteral("Default"), QStringLiteral("Light"),
                                QStringLiteral("Contrast"), QStringLiteral("Custom")};
    const int cell = 96;
    QImage sheet(cell * int(MouseTraceCursorKinds::allCases.size()), cell * int(styles.size()),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(128, 140, 160));
    QPainter painter(&sheet);
    for (int row = 0; row < styles.size(); ++row) {
        for (std::size_t column = 0; column < MouseTraceCursorKinds::allCases.size(); ++column) {
            const K kind = MouseTraceCursorKinds::allCases[column];
            const auto cursor = render(styles[row], kind, 400, 2);
            ASSERT_TRUE(cursor.has_value());
            // The pointer sits in the middle of its cell: column 1, row 0 gives (144, 48).
            // Subtracting the hotspot below puts the cursor's active point exactly there, so a
            // wrong hotspot shows as a red mark off the tip.
            const QPointF pointer(int(column) * cell + cell / 2.0, row * cell + cell / 2.0);
            painter.drawImage(QRectF(pointer - cursor->hotspotTopLeft, cursor->size),
                              cursor->image);
            painter.fillRect(QRectF(pointer - QPointF(1, 1), QSizeF(2, 2)), Qt::red);
        }
    }
    // Painting must end before the sheet is saved, as the painter is still active on it until
    // then.
    painter.end();
    QString target = qEnvironmentVariable("FRAMBOLT_CURSOR_SHEET");
    // An unset variable and one set to nothing both read as empty and lead to the default path.
    if (target.isEmpty())
        target = QDir::current().filePath(QStringLiteral("cursor-review-sheet.png"));
    EXPECT_TRUE(sheet.save(target)) << target.toStdString();
}

} // namespace
} // namespace frambolt
