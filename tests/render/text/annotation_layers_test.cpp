#include "render/text/annotation_layers.h"

#include "render/frame/compositor_image_operations.h"
#include "render/effects/image_blur.h"
#include "render/text/annotation_painter.h"
#include "render/text/text_defaults.h"

#include <QPainter>

#include <QUuid>

#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

const QRectF kStage(0, 0, 400, 300);

AnnotationLayerInputs inputs(double time = 1)
{
    AnnotationLayerInputs in;
    in.stageRect = kStage;
    in.canvasRect = kStage;
    in.time = time;
    in.timelineDuration = 10;
    return in;
}

// A rectangle at (100, 100, 200, 100) shown over 0–10 s whose intro starts at 0 and lasts 1 s
// (linear) from the given start look.
ZelAnnotation box(const QString& tool, double startOpacity = 0, double startScale = 1,
                  double startX = 0, double startY = 0, double startBlur = 0)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.toolRawValue = tool;
    a.geometry = ZelAnnotationGeometry::rect(ZelRect{0.25, 1.0 / 3, 0.5, 1.0 / 3});
    a.color = RGBAColorData::fromQColor(QColor(255, 0, 0));
    a.lineWidth = 0;
    a.shapeCornerRadius = 0;
    a.startTime = 0;
    a.duration = 10;
    a.animationDuration = 1;
    a.animationTimingRawValue = "linear";
    a.transitionInStartNormalized = 0;
    a.transitionStartOpacity = startOpacity;
    a.transitionStartScale = startScale;
    a.transitionStartX = startX;
    a.transitionStartY = startY;
    a.transitionStartBlur = startBlur;
    return a;
}

QRect drawnBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 127)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(AnnotationLayers, OpacityThresholdAndHiddenAnnotations)
{
    // Opacity follows the linear intro: 0.0005 at 0.0005 s, 0.002 at 0.002 s.
    EXPECT_TRUE(annotationLayersForExport({box("blur")}, inputs(0.0005)).picture.isNull());
    EXPECT_FALSE(annotationLayersForExport({box("blur")}, inputs(0.002)).picture.isNull());
    const QImage half = annotationLayersForExport({box("blur")}, inputs(0.5)).picture;
    EXPECT_NEAR(qAlpha(half.pixel(200, 150)), 128, 2);

    ZelAnnotation hidden = box("blur");
    hidden.isHidden = true;
    EXPECT_TRUE(annotationLayersForExport({hidden}, inputs()).picture.isNull());
    EXPECT_TRUE(annotationLayersForExport({}, inputs()).picture.isNull());
}

TEST(AnnotationLayers, ScaleMoveAndBlurOfTheLook)
{
    // At the intro's start the look is the start look: scale 0.5 about the centre, then
    // 10 right and 4 down.
    const QImage moved = annotationLayersForExport({box("blur", 1, 0.5, 10, 4)}, inputs(0)).picture;
    EXPECT_EQ(drawnBounds(moved), QRect(160, 129, 100, 50));
    // A move of 0.005 is no move at all.
    const QImage still = annotationLayersForExport({box("blur", 1, 1, 0.005)}, inputs(0)).picture;
    EXPECT_EQ(drawnBounds(still), QRect(100, 100, 200, 100));
    // Blur 0.4 keeps the sharp edge, 0.6 blurs it.
    const QImage sharp =
        annotationLayersForExport({box("blur", 1, 1, 0, 0, 0.4)}, inputs(0)).picture;
    EXPECT_EQ(qAlpha(sharp.pixel(98, 150)), 0);
    const QImage soft =
        annotationLayersForExport({box("blur", 1, 1, 0, 0, 0.6)}, inputs(0)).picture;
    EXPECT_GT(qAlpha(soft.pixel(99, 150)), 0);
}

// The look's blur and draw cover only the painted part of the layer and the border the blur
// reaches; the picture is the one that blurring and drawing the whole stage layer gives (to
// one level: the smooth scaling of a part at a fractional place may round the other way).
TEST(AnnotationLayers, BlurredOrMovedLookMatchesTheWholeStageLayer)
{
    struct Case {
        const char* name;
        double scale, x, y, blur;
        ZelRect rect;
    };
    const ZelRect middle{0.25, 1.0 / 3, 0.5, 1.0 / 3};
    const ZelRect corner{0, 0, 0.2, 0.2}; // touches the stage's left and top edges
    const Case cases[] = {
        {"blur only", 1, 0, 0, 6, middle},
        {"large blur, scaled, moved", 0.7, 12, -5, 18, middle},
        {"blur at the stage's edge", 1.3, 0, 0, 9, corner},
        {"blur at a fractional place", 0.9, 7.25, 1.5, 4, middle},
        {"moved without a blur", 1.15, 3.5, 2.25, 0, middle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZelAnnotation a = box("blur", 0.8, c.scale, c.x, c.y, c.blur);
        a.geometry = ZelAnnotationGeometry::rect(c.rect);
        const AnnotationLayerInputs at = inputs(0);
        const QImage drawn = annotationLayersForExport({a}, at).picture;

        std::map<QString, QImage> html;
        QImage layer = *singleAnnotationPicture(a, at, html);
        const TransitionVisualState look = annotationLookAt(a, at);
        if (c.blur > 0)
            layer = gaussianBlurred(layer, look.blurRadius);
        QImage expected(drawn.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            const QPointF centre = annotationLookCentre(a, at);
            painter.setOpacity(look.opacity);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.translate(centre.x() + look.horizontalOffset, centre.y() + look.verticalOffset);
            painter.scale(look.scale, look.scale);
            painter.translate(-centre);
            painter.drawImage(QPointF(0, 0), layer);
        }
        ASSERT_EQ(drawn.size(), expected.size());
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                for (int shift : {0, 8, 16, 24})
                    worst = std::max(worst, std::abs(int((drawn.pixel(x, y) >> shift) & 0xff) -
                                                     int((expected.pixel(x, y) >> shift) & 0xff)));
        EXPECT_LE(worst, 1);
    }
}

// Moving and blurred looks draw through a layer each thread keeps: what one annotation left
// in it (the blur spreads past what was painted) never shows in the next one's picture.
TEST(AnnotationLayers, AMovingLookLeavesNothingForTheNext)
{
    ZelAnnotation small = box("blur", 0.9, 0.8, 4, 2);
    small.geometry = ZelAnnotationGeometry::rect(ZelRect{0.6, 0.6, 0.1, 0.1});
    const QImage alone = annotationLayersForExport({small}, inputs(0.2)).picture;
    ASSERT_FALSE(alone.isNull());
    for (const double blur : {0.0, 14.0}) {
        SCOPED_TRACE(blur);
        ZelAnnotation large = box("blur", 0.8, 1.2, -6, 3, blur);
        large.geometry = ZelAnnotationGeometry::rect(ZelRect{0.05, 0.05, 0.7, 0.6});
        ASSERT_FALSE(annotationLayersForExport({large}, inputs(0.2)).picture.isNull());
        EXPECT_EQ(annotationLayersForExport({small}, inputs(0.2)).picture, alone);
    }
}

TEST(AnnotationLayers, ShapesByTool)
{
    std::map<QString, QImage> cache;
    // A highlight is its colour at 0.24.
    const auto highlight = singleAnnotationPicture(box("highlight"), inputs(), cache);
    ASSERT_TRUE(highlight);
    EXPECT_NEAR(qAlpha(highlight->pixel(200, 150)), 61, 1);
    // A rectangle of the text tool and a drawing without points draw nothing.
    EXPECT_FALSE(singleAnnotationPicture(box("text"), inputs(), cache));
    ZelAnnotation empty = box("draw");
    empty.geometry = ZelAnnotationGeometry::path({});
    EXPECT_FALSE(singleAnnotationPicture(empty, inputs(), cache));
    ZelAnnotation line = empty;
    line.lineWidth = 4;
    line.geometry = ZelAnnotationGeometry::path({{0.1, 0.5}, {0.9, 0.5}});
    const auto drawn = singleAnnotationPicture(line, inputs(), cache);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(qAlpha(drawn->pixel(200, 150)), 255);
    EXPECT_EQ(qAlpha(drawn->pixel(200, 160)), 0);

    // A thick-material rectangle filled with clear colour: the white 0.3 layer, and a backdrop
    // mask blurring what lies under it.
    ZelAnnotation glass = box("rectangle");
    glass.rectFillStyleRawValue = "color";
    glass.rectFillColor = RGBAColorData::fromQColor(QColor(0, 0, 0, 0));
    glass.rectBackgroundMaterialRawValue = "thick";
    glass.transitionStartOpacity = 1;
    const AnnotationLayers layers = annotationLayersForExport({glass}, inputs(0));
    ASSERT_FALSE(layers.picture.isNull());
    const QColor white = QColor::fromRgba(qUnpremultiply(layers.picture.pixel(200, 150)));
    EXPECT_NEAR(white.alphaF(), 0.3, 0.01);
    EXPECT_EQ(white.red(), 255);
    ASSERT_EQ(layers.backdropBlurs.size(), 1u);
    EXPECT_DOUBLE_EQ(layers.backdropBlurs[0].blurRadius,
                     backdropBlurRadius(TextBackgroundMaterial::thick, 1));
    EXPECT_EQ(drawnBounds(layers.backdropBlurs[0].mask), QRect(100, 100, 200, 100));
    glass.rectBackgroundMaterialRawValue = "none";
    EXPECT_TRUE(annotationLayersForExport({glass}, inputs(0)).backdropBlurs.empty());
}

TEST(AnnotationLayers, HtmlElementsUseTheirSnapshotOnceElseWrappedText)
{
    ZelAnnotation html = box("html", 1);
    html.htmlContent = "<p>Some words for the element</p>";
    AnnotationLayerInputs in = inputs(0);
    int snapshots = 0;
    in.htmlSnapshot = [&](const QUuid&, const QString&, const QSizeF& size, double scale) {
        ++snapshots;
        EXPECT_EQ(size, QSizeF(200, 100));
        EXPECT_EQ(scale, 1);
        QImage page(200, 100, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::green);
        return std::optional<QImage>(page);
    };
    const AnnotationLayers two = annotationLayersForExport({html, html}, in);
    EXPECT_EQ(snapshots, 1);
    EXPECT_EQ(QColor(two.picture.pixel(200, 150)), QColor(Qt::green));

    // A snapshot that times out: the fragment as text inside the insets.
    in.htmlSnapshot = [](const QUuid&, const QString&, const QSizeF&, double) {
        return std::optional<QImage>();
    };
    const QImage text = annotationLayersForExport({html}, in).picture;
    ASSERT_FALSE(text.isNull());
    const QRect bounds = drawnBounds(text);
    EXPECT_GE(bounds.left(), 100 + 6);
    EXPECT_GE(bounds.top(), 100 + 5);
    EXPECT_LE(bounds.bottom(), 200);
}

TEST(AnnotationLayers, PixelSizeRounding)
{
    EXPECT_EQ(annotationPixelSize({100.4, 50.6}, 0.5), QSize(100, 51));
    EXPECT_EQ(annotationPixelSize({100.4, 50.6}, 2), QSize(201, 101));
    EXPECT_EQ(annotationPixelSize({0.2, 0}, 1), QSize(1, 1));
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

// Where the drawing states the pixels outside which it drew nothing (texts, and any look laid
// through the layer), every pixel drawn lies inside them, so a search of that part finds what
// a search of the whole picture finds; shapes drawn straight state nothing.
TEST(AnnotationLayers, StatedDrawnPartHoldsEveryDrawnPixel)
{
    ZelAnnotation caption;
    caption.id = QUuid::createUuid();
    caption.toolRawValue = "text";
    caption.roleRawValue = "caption";
    caption.geometry = ZelAnnotationGeometry::text(ZelPoint{0.43, 0.81}, "Words on a box");
    caption.color = RGBAColorData::fromQColor(Qt::white);
    caption.textBackgroundColor = RGBAColorData{0, 0, 0, 0.62};
    caption.fontSize = 23;
    caption.startTime = 0;
    caption.duration = 10;
    caption.animationDuration = 1;
    caption.animationTimingRawValue = "linear";
    caption.transitionInStartNormalized = 0;
    caption.transitionStartScale = 0.83;
    caption.transitionStartX = 3.7;
    caption.transitionStartY = 5.3;
    struct Case {
        const char* name;
        ZelAnnotation annotation;
        double time;
        double startBlur;
        bool stated;
    };
    const Case cases[] = {
        {"text at rest", caption, 5, 0, true},
        {"text moving", caption, 0.35, 0, true},
        {"text moving and blurred", caption, 0.35, 10, true},
        {"shape moving and blurred", box("blur", 0.8, 1.2, 4.5, 1.5), 0.35, 8, true},
        {"shape at rest", box("blur"), 5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZelAnnotation a = c.annotation;
        a.transitionStartBlur = c.startBlur;
        AnnotationLayerInputs at = inputs(c.time);
        at.stageRect = QRectF(0.5, 0.25, 400, 300); // a fractional place on the picture
        const AnnotationLayers layers = annotationLayersForExport({a}, at);
        ASSERT_FALSE(layers.picture.isNull());
        ASSERT_EQ(layers.drawnWithin.has_value(), c.stated);
        if (!layers.drawnWithin)
            continue;
        QRect drawn;
        for (int y = 0; y < layers.picture.height(); ++y)
            for (int x = 0; x < layers.picture.width(); ++x)
                if (qAlpha(layers.picture.pixel(x, y)) > 0)
                    drawn |= QRect(x, y, 1, 1);
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_TRUE(layers.drawnWithin->contains(drawn))
            << layers.drawnWithin->x() << "," << layers.drawnWithin->y() << " " << drawn.x() << ","
            << drawn.y();
        EXPECT_EQ(coveredRect(layers.picture, *layers.drawnWithin), drawn);
    }
}

TEST(AnnotationLayers, TextSitsCentredOnItsPoint)
{
    ZelAnnotation text;
    text.id = QUuid::createUuid();
    text.toolRawValue = "text";
    text.geometry = ZelAnnotationGeometry::text(ZelPoint{0.5, 0.5}, "Centred words");
    text.color = RGBAColorData::fromQColor(Qt::white);
    text.lineWidth = 1;
    text.textBottomMargin = 0;
    text.startTime = 0;
    text.duration = 10;
    const AnnotationLayers layers = annotationLayersForExport({text}, inputs(5));
    ASSERT_FALSE(layers.picture.isNull());
    QRect bounds;
    for (int y = 0; y < layers.picture.height(); ++y)
        for (int x = 0; x < layers.picture.width(); ++x)
            if (qAlpha(layers.picture.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
    ASSERT_FALSE(bounds.isEmpty());
    EXPECT_NEAR(bounds.center().x(), 200, 12);
    EXPECT_NEAR(bounds.center().y(), 150, 12);
}

} // namespace
} // namespace frambolt
