#include "render/compositor/rounded_rect_coverage.h"
#include "support/render_test_helpers.h"

#include <QPainterPath>
#include <QPolygonF>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace frambolt;

namespace {

QTransform onto(QSizeF size, const QPolygonF& quad)
{
    const QRectF r(QPointF(0, 0), size);
    QTransform t;
    EXPECT_TRUE(QTransform::quadToQuad(
        QPolygonF{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, quad, t));
    return t;
}

// The shape: the rounded rectangle, or the ring of a border that lies inside its edge (the
// stroke of a line half the ring's width in, with mitred joins).
QPainterPath referenceShape(QSizeF size, double radius, double ringWidth)
{
    QPainterPath path;
    const QRectF rect(QPointF(0, 0), size);
    if (ringWidth <= 0) {
        path.addRoundedRect(rect, radius, radius);
        return path;
    }
    const double outer = radius > ringWidth / 2 ? radius : 0;
    const double inner = std::max(radius - ringWidth, 0.0);
    path.addRoundedRect(rect, outer, outer);
    path.addRoundedRect(rect.adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth), inner, inner);
    return path;
}

// The share of an 8×8 grid of points in the target pixel whose place in the shape lies inside
// `shape`, 0…255.
int sampledCoverage(const QPainterPath& shape, const QTransform& toShape, QPoint pixel)
{
    constexpr int kGrid = 8;
    int inside = 0;
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i)
            inside += shape.contains(toShape.map(
                          QPointF(pixel.x() + (i + 0.5) / kGrid, pixel.y() + (j + 0.5) / kGrid)))
                          ? 1
                          : 0;
    return (inside * 255 + kGrid * kGrid / 2) / (kGrid * kGrid);
}

} // namespace

TEST(RoundedRectCoverage, MeasuresTheShapeThroughItsTransform)
{
    const QRect clip(0, 0, 640, 480);
    const QSizeF size(300, 200);
    struct Case {
        const char* name;
        QTransform toTarget;
        double radius;
        double ringWidth;
    };
    const QTransform tilted =
        onto(size, QPolygonF{{110.3, 60.7}, {520.2, 95.1}, {500.6, 400.4}, {90.5, 430.2}});
    const QTransform steep = onto(size, QPolygonF{{200, 40}, {440, 120}, {440, 360}, {200, 440}});
    const Case cases[] = {
        {"flat", QTransform::fromTranslate(40.4, 30.2), 24, 0},
        {"scaled", QTransform::fromScale(1.5, 1.5) * QTransform::fromTranslate(20, 10), 30, 0},
        {"tilted", tilted, 40, 0},
        {"steep", steep, 24, 0},
        {"square corners", tilted, 0, 0},
        {"radius above half", QTransform::fromTranslate(100, 100), 400, 0},
        {"border", tilted, 40, 2},
        {"thin border", QTransform::fromTranslate(40.4, 30.2), 24, 0.6},
        {"border wider than the radius", tilted, 3, 8},
        {"border on square corners", steep, 0, 4},
        {"cut by the clip",
         QTransform::fromScale(1.2, 1.2) * QTransform::fromTranslate(-90.5, 350.2), 24, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath shape = referenceShape(size, c.radius, c.ringWidth);
        const CoverageMask drawn = coverageMask(c.toTarget.map(shape), clip);
        const CoverageMask measured =
            roundedRectCoverage(c.toTarget, size, c.radius, clip, c.ringWidth);
        ASSERT_FALSE(measured.mask.isNull());
        const QTransform toShape = c.toTarget.inverted();
        // Where either our mask or the raster engine's shows an edge, ours is held to the
        // shape's sampled coverage (the linear edge ramp is off by a few levels where an edge
        // crosses a pixel aslant); everywhere else both are wholly in or out alike.
        int worst = 0;
        QPoint worstAt;
        for (int y = 0; y < clip.height(); ++y)
            for (int x = 0; x < clip.width(); ++x) {
                const int m = test::coverageAt(measured, {x, y});
                const int d = test::coverageAt(drawn, {x, y});
                if (m == d && (m == 0 || m == 255))
                    continue;
                const int truth = sampledCoverage(shape, toShape, {x, y});
                if (std::abs(m - truth) > worst) {
                    worst = std::abs(m - truth);
                    worstAt = {x, y};
                }
            }
        EXPECT_LE(worst, 28) << "at " << worstAt.x() << "," << worstAt.y() << ": "
                             << test::coverageAt(measured, worstAt);
    }
}

// A shape said to cover an area leaves no pixel of it short of full coverage; one that leaves
// any pixel (or the two around the area) partly or wholly uncovered is not said to.
TEST(RoundedRectCoverage, CoversAnAreaOnlyWhereEveryPixelIsWhole)
{
    const QRect area(0, 0, 640, 360);
    const QSizeF size(600, 338);
    const QTransform zoomed =
        QTransform::fromScale(1.5, 1.5) * QTransform::fromTranslate(-130, -80);
    struct Case {
        const char* name;
        QTransform toTarget;
        double radius;
        bool covers;
    };
    const Case cases[] = {
        {"zoomed past every side", zoomed, 30, true},
        {"zoomed and tilted", onto(size, {{-160, -120}, {800, -90}, {830, 470}, {-140, 500}}), 30,
         true},
        {"inside the area", QTransform::fromTranslate(20, 11), 30, false},
        {"one side a pixel short",
         QTransform::fromScale(1.5, 1.5) * QTransform::fromTranslate(-1, -80), 0, false},
        {"a rounded corner reaches in",
         onto(size, {{-20, -20}, {900, -300}, {900, 700}, {-20, 400}}), 80, false},
        {"tilted, its far edge short of the bottom",
         onto(size, {{-300, -10}, {940, -10}, {700, 300}, {-60, 300}}), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(roundedRectCovers(c.toTarget, size, c.radius, area), c.covers);
        if (!c.covers)
            continue;
        const CoverageMask mask = roundedRectCoverage(c.toTarget, size, c.radius, area);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ASSERT_EQ(test::coverageAt(mask, {x, y}), 255) << x << "," << y;
    }
}
