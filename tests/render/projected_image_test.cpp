#include "render/compositor/layer_shadow.h"
#include "render/compositor/projected_image.h"

#include "support/image_compare.h"
#include "support/render_test_helpers.h"
#include "support/vector_level_test.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <gtest/gtest.h>

using namespace frambolt;

namespace {

// A picture with translucent and sharp parts inside a one-pixel frame of one colour, so the
// raster engine's repeating brush and our repeated edge pixels sample the same colours.
QImage framedPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 90, 160, 200));
    if (size.width() < 5 || size.height() < 5)
        return image;
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(250, 200, 30, 255));
    g.setColorAt(1, QColor(20, 160, 90, 90));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(QPoint(1, 1), size - QSize(2, 2)), g);
    p.fillRect(QRect(size.width() / 3, 0, 3, size.height()), Qt::white);
    p.fillRect(QRect(0, size.height() / 2, size.width(), 2), QColor(0, 0, 0, 0));
    return image;
}

QImage checkeredTarget(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 200, 200));
    QPainter p(&image);
    for (int y = 0; y < size.height(); y += 16)
        for (int x = (y / 16) % 2 * 16; x < size.width(); x += 32)
            p.fillRect(x, y, 16, 16, QColor(60, 60, 60));
    return image;
}

QTransform quadTransform(QSize picture, const QPolygonF& quad)
{
    const QRectF r(QPointF(0, 0), QSizeF(picture));
    QTransform t;
    EXPECT_TRUE(QTransform::quadToQuad(
        QPolygonF{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, quad, t));
    return t;
}

} // namespace

TEST(ProjectedImage, DrawsLikeTheRasterEngine)
{
    struct Case {
        const char* name;
        QSize picture;
        QPolygonF quad;
        bool shrunk = false; // sharp lines then alias differently, so only the whole compares
    };
    // Magnified and shrunk tilts, one reaching past the target's edges, and pictures too
    // small for the eight-pixel path.
    const Case cases[] = {
        {"magnified", {160, 90}, {{40, 30}, {580, 10}, {600, 440}, {20, 400}}},
        {"shrunk", {640, 480}, {{100, 120}, {420, 90}, {400, 300}, {130, 330}}, true},
        {"past the edges", {300, 200}, {{-80, -40}, {700, 20}, {660, 520}, {-40, 470}}},
        {"one column", {1, 40}, {{50, 50}, {90, 60}, {95, 400}, {45, 380}}},
        {"two by two", {2, 2}, {{300, 100}, {500, 120}, {480, 380}, {310, 360}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = framedPicture(c.picture);
        const QTransform transform = quadTransform(c.picture, c.quad);
        QPainterPath shape;
        shape.addRect(QRectF(QPointF(0, 0), QSizeF(c.picture)));
        const QPainterPath onTarget = transform.map(shape);

        QImage expected = checkeredTarget({640, 480});
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setTransform(transform);
            p.fillPath(shape, QBrush(picture));
        }
        QImage actual = checkeredTarget({640, 480});
        ASSERT_TRUE(
            drawProjectedImage(actual, picture, transform, coverageMask(onTarget, actual.rect())));
        const auto diff = test::compareImages(actual, expected);
        if (c.shrunk)
            EXPECT_GE(diff.psnr, 40);
        else
            EXPECT_LE(diff.maxChannelDifference, 4);
        // Outside the shape the target is untouched.
        const QImage untouched = checkeredTarget({640, 480});
        const CoverageMask covered = coverageMask(onTarget, actual.rect());
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x)
                if (test::coverageAt(covered, {x, y}) == 0) {
                    ASSERT_EQ(actual.pixel(x, y), untouched.pixel(x, y)) << x << "," << y;
                }
    }
    // A picture whose transform cannot be inverted is left to the raster engine.
    QImage target = checkeredTarget({64, 64});
    EXPECT_FALSE(drawProjectedImage(target, framedPicture({8, 8}), QTransform(0, 0, 0, 0, 0, 0),
                                    coverageMask(QPainterPath(), target.rect())));
}

TEST(ProjectedImage, BorderFillAndShadowLayLikeTheRasterEngine)
{
    QPainterPath ring;
    ring.addRoundedRect(QRectF(40.3, 30.6, 300, 200), 24, 24);
    ring.addRoundedRect(QRectF(44.3, 34.6, 292, 192), 20, 20);
    const CoverageMask ringMask = coverageMask(ring, QRect(0, 0, 400, 300));
    const QColor colour(255, 255, 255, 180);
    QImage expected = checkeredTarget({400, 300});
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(ring, colour);
    }
    QImage actual = checkeredTarget({400, 300});
    fillCoverage(actual, ringMask, colour);
    EXPECT_LE(test::compareImages(actual, expected).maxChannelDifference, 2);

    // The shadow is laid exactly as the raster engine lays it, except where a shape that
    // an opaque layer covers next hides it.
    QPainterPath window;
    window.addRoundedRect(QRectF(80, 60, 240, 160), 24, 24);
    const auto shadow = shapeShadow(window, 27.8, 8, 0.66, QRect(0, 0, 400, 300));
    ASSERT_TRUE(shadow);
    QImage drawn = checkeredTarget({400, 300});
    QPainter(&drawn).drawImage(shadow->topLeft, shadow->image());
    QImage laid = checkeredTarget({400, 300});
    drawShapeShadow(laid, *shadow);
    EXPECT_EQ(laid, drawn);

    const CoverageMask windowMask = coverageMask(window, QRect(0, 0, 400, 300));
    QImage hidden = checkeredTarget({400, 300});
    drawShapeShadow(hidden, *shadow, &windowMask);
    const QImage untouched = checkeredTarget({400, 300});
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const bool full = test::coverageAt(windowMask, {x, y}) == 255;
            ASSERT_EQ(hidden.pixel(x, y), full ? untouched.pixel(x, y) : drawn.pixel(x, y))
                << x << "," << y;
        }
}

// A shadow laid from its alpha kept at full size gives the pixels of one enlarged where it is
// laid: blurred at full and at reduced resolution, cut by the stage's edges, with and without
// the part a layer hides.
TEST(ProjectedImage, ShadowLaidFromItsEnlargedAlphaIsTheSame)
{
    struct Case {
        QRectF shape;
        double radius;
    } cases[] = {{{80, 60, 240, 160}, 27.8}, {{80, 60, 240, 160}, 1.5}, {{-40, 200, 180, 150}, 12}};
    const QRect stage(0, 0, 400, 300);
    for (const Case& c : cases) {
        QPainterPath shape;
        shape.addRoundedRect(c.shape, 24, 24);
        const auto shadow = shapeShadow(shape, c.radius, 8, 0.66, stage);
        ASSERT_TRUE(shadow) << c.radius;
        const QImage enlarged = enlargedShadowAlphas(*shadow);
        ASSERT_EQ(enlarged.size(), shadow->size);
        const CoverageMask mask = coverageMask(shape, stage);
        for (const CoverageMask* hiddenBy : {static_cast<const CoverageMask*>(nullptr), &mask}) {
            QImage enlargedEachTime = checkeredTarget(stage.size());
            drawShapeShadow(enlargedEachTime, *shadow, hiddenBy);
            QImage kept = checkeredTarget(stage.size());
            drawShapeShadow(kept, *shadow, hiddenBy, &enlarged);
            EXPECT_EQ(kept, enlargedEachTime) << c.radius << (hiddenBy ? " hidden" : "");
        }
    }
}

TEST(ProjectedImage, LaysAPictureThroughItsShapeLikeTheRasterEngine)
{
    struct Case {
        const char* name;
        QImage picture;
        QPoint at;
        bool opaque;
    };
    QImage opaque = framedPicture({300, 200}).convertToFormat(QImage::Format_RGB32);
    opaque = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Laid inside, reaching past the target's edges, and with translucent parts (copied rows
    // would show there).
    const Case cases[] = {
        {"opaque", opaque, {50, 40}, true},
        {"past the edges", opaque, {-60, 150}, true},
        {"translucent", framedPicture({300, 200}), {50, 40}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(c.at, c.picture.size()).adjusted(0.4, 0.3, -0.6, -0.2), 24, 24);
        QImage expected = checkeredTarget({400, 300});
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            QBrush brush(c.picture);
            brush.setTransform(QTransform::fromTranslate(c.at.x(), c.at.y()));
            p.fillPath(shape, brush);
        }
        QImage actual = checkeredTarget({400, 300});
        const CoverageMask covered = coverageMask(shape, actual.rect());
        layImage(actual, c.picture, c.at, covered, c.opaque);
        EXPECT_EQ(actual, expected);
        const QImage untouched = checkeredTarget({400, 300});
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x)
                if (test::coverageAt(covered, {x, y}) == 0) {
                    ASSERT_EQ(actual.pixel(x, y), untouched.pixel(x, y)) << x << "," << y;
                }
    }
}

class ProjectedImagePaths : public test::VectorLevelTest {};
FRAMBOLT_VECTOR_LEVELS(ProjectedImagePaths);

// Each vector path draws the plain path's pixels, bit for bit: magnified (samples picked from
// loaded columns), shrunk and turned steeply (neighbours loaded one by one), past the target's
// edges, a picture too small for the vector groups, and a perspective whose horizon crosses the
// target, where the exact span ends behind the eye are left undrawn.
TEST_P(ProjectedImagePaths, DrawTheSamePixelsAsThePlainPath)
{
    const struct {
        const char* name;
        QSize picture;
        QTransform transform;
    } cases[] = {
        {"magnified",
         {160, 90},
         quadTransform({160, 90}, {{40, 30}, {580, 10}, {600, 440}, {20, 400}})},
        {"shrunk",
         {640, 480},
         quadTransform({640, 480}, {{100, 120}, {420, 90}, {400, 300}, {130, 330}})},
        {"turned steeply",
         {300, 200},
         quadTransform({300, 200}, {{300, 0}, {620, 300}, {320, 470}, {10, 180}})},
        {"past the edges",
         {300, 200},
         quadTransform({300, 200}, {{-80, -40}, {700, 20}, {660, 520}, {-40, 470}})},
        {"two by two",
         {2, 2},
         quadTransform({2, 2}, {{300, 100}, {500, 120}, {480, 380}, {310, 360}})},
        {"horizon inside", {400, 300}, QTransform(1.2, 0.1, 0.0018, -0.05, 1.1, 0.0004, 20, 10, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = framedPicture(c.picture);
        QPainterPath shape;
        if (QString(c.name) == "horizon inside")
            shape.addRect(QRectF(0, 0, 640, 480));
        else
            shape.addRect(QRectF(QPointF(0, 0), QSizeF(c.picture)));
        const QPainterPath onTarget =
            QString(c.name) == "horizon inside" ? shape : c.transform.map(shape);
        const auto draw = [&] {
            QImage target = checkeredTarget({640, 480});
            EXPECT_TRUE(drawProjectedImage(target, picture, c.transform,
                                           coverageMask(onTarget, target.rect())));
            return target;
        };
        const QImage plain = atLevel(CpuLevel::plain, draw);
        const QImage vector = atLevel(GetParam(), draw);
        EXPECT_EQ(test::compareImages(vector, plain).maxChannelDifference, 0);
        EXPECT_NE(plain, checkeredTarget({640, 480})) << "nothing was drawn";
    }
}
