/*
 * Paints single annotations onto a small grey stage with a darker media window and checks the
 * result, once as a sheet compared with a stored picture and otherwise by single pixels. An
 * annotation and a paint context go through one tile helper, which calls the painter with fresh
 * caches. Fill pictures come from a callback in the context, so the tests decide what a fill looks
 * like or whether it can be read. The remaining cases call the painter's helper functions
 * directly, for fill colour, material, fill request and text position.
 */
#include "render/text/annotation_painter.h"

#include "render/text/text_test_fonts.h"

#include "support/fixtures.h"
#include "support/image_compare.h"

#include <QPainter>
#include <QUuid>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The pixel positions in the tests below depend on this size and on the media window set in the
// context.
const QSize kTile(240, 150);

// The red of 255 is far from the media window's 50, so a single red value tells whether a pixel
// was painted.
ZelAnnotation annotation(const QString& tool, ZelAnnotationGeometry geometry)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.toolRawValue = tool;
    a.geometry = std::move(geometry);
    a.color = RGBAColorData::fromQColor(QColor(255, 59, 48));
    a.lineWidth = 4;
    a.startTime = 0;
    a.duration = 10;
    return a;
}

// Fractions are of the media window, not the stage: x = 20 + 0.2 × 200 = 60 and y = 15 + 0.2 × 120
// = 39, with a size of 120 × 72.
ZelAnnotation toolBox(const QString& tool)
{
    return annotation(tool, ZelAnnotationGeometry::rect(ZelRect{0.2, 0.2, 0.6, 0.6}));
}

// A picture of four coloured quarters: its aspect fill shows which part was cut.
QImage quarters(QSize size)
{
    // The image starts uninitialised and the four fills must cover it, so both sides have to be
    // even, as in 160 × 90 and 60 × 160.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, QColor(30, 120, 255));
    p.fillRect(w, 0, w, h, QColor(255, 210, 0));
    p.fillRect(0, h, w, h, QColor(40, 200, 90));
    p.fillRect(w, h, w, h, QColor(160, 60, 220));
    return image;
}

AnnotationPaintContext context(double time = 1)
{
    AnnotationPaintContext c;
    c.stageRect = QRectF(QPointF(0, 0), QSizeF(kTile));
    c.canvasRect = QRectF(20, 15, 200, 120); // the media window inside the stage
    c.time = time;
    c.timelineDuration = 10;
    c.textEnvironment = test::testTextEnvironment(10);
    c.defaultHTMLContent = QStringLiteral("<div>HTML Element</div>");
    // The two shapes are cut differently when they cover the 120 × 72 box. The wide video picture
    // scales by 0.8 to 128 × 72 and loses some width, the tall image scales by 2 to 120 × 320 and
    // loses height.
    c.fillPicture = [](const AnnotationRectFillRequest& r) -> std::optional<QImage> {
        return r.isVideo ? quarters({160, 90}) : quarters({60, 160});
    };
    return c;
}

// The annotation on a grey stage with the media window drawn darker under it.
QImage tile(const ZelAnnotation& a, const AnnotationPaintContext& c = context())
{
    QImage image(kTile, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(90, 90, 96));
    QPainter p(&image);
    p.fillRect(c.canvasRect, QColor(50, 54, 62));
    // New for each tile, so no picture or text kept for one annotation can turn up in another.
    AnnotationPaintCaches caches;
    paintAnnotation(p, a, c, caches);
    return image;
}

TEST(AnnotationPainter, EveryKindGolden)
{
    // Must come before the first tile is painted, because the html and caption tiles draw text
    // that has to match the stored picture's glyphs.
    test::registerShippedTestFonts();
    std::vector<QImage> tiles;

    ZelAnnotation stroke = annotation(
        "draw", ZelAnnotationGeometry::path({{0.1, 0.8}, {0.3, 0.3}, {0.6, 0.6}, {0.9, 0.2}}));
    stroke.lineWidth = 6;
    tiles.push_back(tile(stroke));

    ZelAnnotation glass = toolBox("rectangle");
    glass.rectFillStyleRawValue = "color";
    glass.rectFillColor = RGBAColorData{0.1, 0.4, 1.0, 0.35};
    glass.rectBackgroundMaterialRawValue = "thick";
    glass.shapeCornerRadius = 14;
    glass.rectContainerShadowStrength = 80;
    tiles.push_back(tile(glass));

    ZelAnnotation image = toolBox("rectangle");
    image.rectFillStyleRawValue = "image";
    // Only the name matters: the picture comes from the context's callback, so no such file has to
    // exist.
    image.rectFillMediaURL = QUrl::fromLocalFile("/tmp/fill.png");
    image.lineWidth = 2;
    tiles.push_back(tile(image));

    ZelAnnotation video = image;
    video.rectFillStyleRawValue = "video";
    video.rectFillMediaURL = QUrl::fromLocalFile("/tmp/fill.mp4");
    tiles.push_back(tile(video));

    ZelAnnotation blur = toolBox("blur");
    blur.color = RGBAColorData{0.55, 0.6, 0.7, 1};
    tiles.push_back(tile(blur));

    ZelAnnotation highlight = toolBox("highlight");
    highlight.color = RGBAColorData{1, 0.85, 0, 1};
    highlight.shapeCornerRadius = 20;
    tiles.push_back(tile(highlight));

    ZelAnnotation html = toolBox("html");
    html.htmlContent = QStringLiteral("<b>Launch</b> notes for the team");
    tiles.push_back(tile(html));

    ZelAnnotation caption = annotation(
        "text", ZelAnnotationGeometry::text({0.5, 0.75}, QStringLiteral("Hello captions")));
    caption.roleRawValue = QStringLiteral("caption");
    caption.fontSize = 16;
    caption.color = RGBAColorData{1, 1, 1, 1};
    caption.textBackgroundColor = RGBAColorData{0, 0, 0, 0.62};
    tiles.push_back(tile(caption));

    // Also uninitialised, and covered exactly by the eight tiles, four in each of two rows. A
    // ninth tile would need a larger sheet and a new stored picture.
    QImage sheet(kTile.width() * 4, kTile.height() * 2, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&sheet);
    // Tiles run left to right and then down: tile 5, the highlight, lands at (240, 150).
    // Reordering them changes the sheet.
    for (size_t i = 0; i < tiles.size(); ++i)
        p.drawImage(int(i % 4) * kTile.width(), int(i / 4) * kTile.height(), tiles[i]);
    p.end();
    QString why;
    EXPECT_TRUE(test::matchesGolden(
        sheet, test::fixturePath("render/annotations/annotation_kinds.png"), 6, 38, &why))
        << why.toStdString();
}

TEST(AnnotationPainter, HighlightKeepsItsOwnCornerAndRectangleFillsDefault)
{
    // The rect spans (60, 39) to (180, 111); 4 px in from its corner lies inside a corner of
    // radius 8 and outside one of radius 20.
    const QPoint nearCorner(64, 43);
    ZelAnnotation highlight = toolBox("highlight");
    // Set to 20 but expected to have no effect. The pixel is about 5.7 px from the centre of an 8
    // px corner, so inside it, and about 22.6 px from that of a 20 px corner, so outside.
    highlight.shapeCornerRadius = 20;
    EXPECT_NE(tile(highlight).pixel(nearCorner),
              tile(ZelAnnotation(toolBox("draw"))).pixel(nearCorner));
    ZelAnnotation rectangle = toolBox("rectangle");
    rectangle.shapeCornerRadius = 20;
    // Without an outline the pixel can only show the fill or the media window, whose red is 50. A
    // rectangle does use its radius of 20, so the window shows.
    rectangle.lineWidth = 0;
    rectangle.rectFillStyleRawValue = "color";
    EXPECT_EQ(qRed(tile(rectangle).pixel(nearCorner)), 50);

    // Without its own fill colour a rectangle fills with its line colour at 0.24.
    EXPECT_EQ(resolvedRectFillColor(rectangle).alpha, 0.24);
    EXPECT_EQ(resolvedRectFillColor(rectangle).red, rectangle.color.red);
    const QColor filled = QColor::fromRgb(tile(rectangle).pixel(120, 70));
    // Blending 0.24 of red 255 over the window's 50 gives 50 + 205 × 0.24, about 99.
    EXPECT_NEAR(filled.red(), 50 + (255 - 50) * 0.24, 3);

    // The material only belongs to colour fills.
    rectangle.rectBackgroundMaterialRawValue = "thick";
    EXPECT_EQ(resolvedRectangleBackgroundMaterial(rectangle), TextBackgroundMaterial::thick);
    // The stored material stays "thick". It is the resolved value that turns to none once the fill
    // style is a picture.
    rectangle.rectFillStyleRawValue = "image";
    EXPECT_EQ(resolvedRectangleBackgroundMaterial(rectangle), TextBackgroundMaterial::none);
}

TEST(AnnotationPainter, RectangleFillPicturesByKindAndTime)
{
    struct Case {
        const char* style;
        const char* file;
        double time;
        bool expected;
        double localTime;
        const char* keyEnd;
    };
    // The annotation starts at 1.0, so time 1.25 is 0.25 s into the clip. That is 7.5 frames at 30
    // a second, rounded to frame 8, or 0.267 s. A request needs style and file extension to agree,
    // and the extension's case does not matter.
    const Case cases[] = {
        {"video", "/m/clip.mp4", 1.25, true, 8.0 / 30, "/m/clip.mp4#0.267"},
        {"video", "/m/clip.MOV", 0.5, true, 0, "/m/clip.MOV#0.000"}, // before its start
        {"video", "/m/shot.png", 1.25, false, 0, ""},
        {"image", "/m/clip.MOV", 1.25, false, 0, ""},
        {"image", "/m/shot.png", 1.25, true, 0, "/m/shot.png"},
        {"color", "/m/shot.png", 1.25, false, 0, ""},
    };
    for (const Case& c : cases) {
        ZelAnnotation a = toolBox("rectangle");
        a.startTime = 1.0;
        a.rectFillStyleRawValue = QString::fromLatin1(c.style);
        a.rectFillMediaURL = QUrl::fromLocalFile(QString::fromLatin1(c.file));
        const auto request = annotationRectFillRequest(a, c.time, 10);
        ASSERT_EQ(request.has_value(), c.expected) << c.style << " " << c.file;
        if (!request)
            continue;
        EXPECT_NEAR(request->localTime, c.localTime, 1e-9);
        // A video's key carries the time to three decimals, so each frame has its own key. An
        // image's key is the bare path, the same at any time.
        EXPECT_EQ(request->key, QString::fromLatin1(c.keyEnd));
    }
    ZelAnnotation blurBox = toolBox("blur");
    blurBox.rectFillStyleRawValue = "video";
    blurBox.rectFillMediaURL = QUrl::fromLocalFile("/m/clip.mp4");
    // The fill fields are set as for a valid video, but only the rectangle tool asks for a fill.
    EXPECT_FALSE(annotationRectFillRequest(blurBox, 1, 10));

    // An unreadable fill leaves the outline.
    ZelAnnotation missing = toolBox("rectangle");
    missing.rectFillStyleRawValue = "image";
    missing.rectFillMediaURL = QUrl::fromLocalFile("/m/gone.png");
    AnnotationPaintContext c = context();
    c.fillPicture = [](const AnnotationRectFillRequest&) { return std::optional<QImage>(); };
    const QImage drawn = tile(missing, c);
    // The middle shows the untouched media window, while (60, 70), halfway down the left edge and
    // away from the corners, has the outline's full red.
    EXPECT_EQ(qRed(drawn.pixel(120, 70)), 50);
    EXPECT_EQ(QColor::fromRgb(drawn.pixel(60, 70)).red(), 255);
}

TEST(AnnotationPainter, CanvasAnchoredTextSitsAboveTheBottomMargin)
{
    // Margin 54 on a 1080-high reference, stored point y 0.9, no stored anchor: the box
    // centre lies at 0.85 of the stage whatever the box height (below a fifth of it).
    ZelAnnotation text =
        annotation("text", ZelAnnotationGeometry::text({0.3, 0.9}, QStringLiteral("Caption")));
    text.textBottomMargin = 54;
    text.textBottomMarginAnchorRawValue = "canvas";
    const QRectF stage(0, 0, 1000, 500), media(100, 50, 800, 400);
    // The height drops out because half of it is subtracted once for the anchor and once for the
    // centre. For 60, the anchor is 1 − 0.9 − 0.06 = 0.04 and the centre 1 − 0.05 − 0.04 − 0.06 =
    // 0.85. At 100 the anchor just reaches 0.
    for (double height : {10.0, 60.0, 100.0}) {
        const QPointF centre = textAnnotationCentre(text, {0.3, 0.9}, height, media, stage);
        EXPECT_NEAR(centre.y(), 0.85 * 500, 1e-9) << height;
        // Canvas text measures x across the stage, 0.3 × 1000. In the media window it would be
        // 340.
        EXPECT_NEAR(centre.x(), 300, 1e-9);
    }
    // A stored anchor wins; the layer anchor measures in the media window.
    text.textBottomAnchorNormalized = 0.25;
    // The terms are the margin 54 / 1080, the stored anchor and half the box height, 50 / 500. The
    // stored point's y no longer counts.
    EXPECT_NEAR(textAnnotationCentre(text, {0.3, 0.9}, 100, media, stage).y(),
                (1 - 0.05 - 0.25 - 0.1) * 500, 1e-9);
    text.textBottomMarginAnchorRawValue = "layer";
    // The stored anchor of 0.25 is still set but not used here. The point's y counts again, raised
    // by the margin as 0.05 of the window's height, which gives (340, 390).
    EXPECT_EQ(textAnnotationCentre(text, {0.3, 0.9}, 100, media, stage),
              QPointF(100 + 0.3 * 800, 50 + (0.9 - 0.05) * 400));
}

} // namespace
} // namespace frambolt
