#include "render/effects/motion_blur.h"

#include "support/fixtures.h"
#include "support/image_compare.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace frambolt {
namespace {

QString motionBlurGoldenPath(const QString& name)
{
    return test::fixturePath(QStringLiteral("render/") + name);
}

// A small scene with hard edges in both directions and some colour.
QImage testPattern()
{
    QImage image(96, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 24, 32));
    QPainter p(&image);
    p.fillRect(QRect(10, 10, 30, 20), QColor(240, 240, 240));
    p.fillRect(QRect(56, 8, 6, 48), QColor(230, 60, 40));
    p.setBrush(QColor(40, 120, 230));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(30, 34, 24, 24));
    p.fillRect(QRect(72, 40, 16, 16), QColor(0, 0, 0, 0));
    return image;
}

TEST(MotionBlurDescriptor, FromRectangles)
{
    const QPointF anchor(5, 6);
    // Two identical rectangles: no terms, angle 0, zoom centre still passed through.
    const std::vector<QRectF> still{QRectF(0, 0, 100, 50), QRectF(0, 0, 100, 50)};
    auto d = motionBlurDescriptor(still, anchor, 3);
    EXPECT_EQ(d, (MotionBlurDescriptor{0, 0, 0, 0, anchor}));

    // A pan of 10 points at strength 1.2: k = 0.35.
    const std::vector<QRectF> pan{QRectF(0, 0, 100, 50), QRectF(5, 3, 100, 50),
                                  QRectF(10, 0, 100, 50)};
    d = motionBlurDescriptor(pan, std::nullopt, 1.2);
    EXPECT_NEAR(d.motionRadius, 1.925, 1e-12);
    EXPECT_NEAR(d.amount, 0.4235, 1e-12);
    EXPECT_EQ(d.zoomAmount, 0);
    EXPECT_EQ(d.angle, 0);

    // Growth from 100 to 104 wide about a fixed centre: s = 2, z = k × 0.7, no translation.
    const std::vector<QRectF> grow{QRectF(0, 0, 100, 50), QRectF(-2, 0, 104, 50)};
    d = motionBlurDescriptor(grow, anchor, 1);
    EXPECT_NEAR(d.zoomAmount, 0.35 * 0.7, 1e-12);
    EXPECT_EQ(d.motionRadius, 0);
    EXPECT_EQ(d.amount, 0); // 0.0686 is below the 0.35 floor

    // Capped terms and the direction of a diagonal downward-left move, strength 12 (k = 2).
    const std::vector<QRectF> fast{QRectF(500, 500, 100, 100), QRectF(400, 600, 200, 200)};
    d = motionBlurDescriptor(fast, anchor, 12);
    EXPECT_NEAR(d.motionRadius, 72, 1e-9);
    EXPECT_NEAR(d.zoomAmount, 2 * 0.35 * 50, 1e-9);
    EXPECT_NEAR(d.amount, 72 * 0.22 + 35 * 0.28, 1e-9);
    EXPECT_NEAR(d.angle, std::atan2(150.0, -50.0), 1e-12);

    EXPECT_EQ(motionBlurDescriptor(pan, anchor, 0.0001), MotionBlurDescriptor{});
    EXPECT_EQ(motionBlurDescriptor(std::span<const QRectF>(), anchor, 2), MotionBlurDescriptor{});
    const std::vector<QRectF> single{QRectF(0, 0, 10, 10)};
    EXPECT_EQ(motionBlurDescriptor(single, anchor, 2), (MotionBlurDescriptor{0, 0, 0, 0, anchor}));
}

double ramp(double distance)
{
    const double r = std::clamp((distance - 2.5) / 14.0, 0.0, 1.0);
    return r * r * (3 - 2 * r) * 0.82 + 0.18;
}

TEST(MotionBlurDescriptor, FromPoints)
{
    // Steps of 0.25 never count; the 1-point net drift decides with the lowest ramp.
    std::vector<MotionBlurPointSample> drift;
    for (int i = 0; i <= 4; ++i)
        drift.push_back({QPointF(0.25 * i, 0), i / 60.0});
    auto d = motionBlurDescriptor(drift, 6);
    EXPECT_NEAR(ramp(1), 0.18, 1e-12);
    EXPECT_NEAR(d.motionRadius, 1 * 0.3 * 0.18 * 0.7, 1e-12);
    EXPECT_EQ(d.amount, 0);
    EXPECT_EQ(d.angle, 0);
    EXPECT_EQ(d.zoomCenter, std::nullopt);

    // Equal times use 1/240 s: the top speed is 720 pt/s, average 3 / (1/120) = 360 pt/s.
    const std::vector<MotionBlurPointSample> instant{{QPointF(0, 0), 1.0}, {QPointF(0, 3), 1.0}};
    d = motionBlurDescriptor(instant, 6);
    const double q = std::min(std::max(360.0, 720.0 * 0.75) / 1800.0, 0.55);
    EXPECT_NEAR(d.motionRadius, 3 * 0.3 * ramp(3) * (q * ramp(3) + 0.7), 1e-12);
    EXPECT_NEAR(d.angle, std::numbers::pi / 2, 1e-12);

    // A long fast stroke reaches the caps (k = 1): radius 16, amount min(16 × 0.28, 9).
    std::vector<MotionBlurPointSample> stroke;
    for (int i = 0; i < 5; ++i)
        stroke.push_back({QPointF(-40.0 * i, 0), i / 60.0});
    d = motionBlurDescriptor(stroke, 6);
    EXPECT_NEAR(d.motionRadius, 16, 1e-12);
    EXPECT_NEAR(d.amount, 16 * 0.28, 1e-12);
    EXPECT_NEAR(std::abs(d.angle), std::numbers::pi, 1e-12);

    // Within 0.75 in total: empty. One sample: empty.
    const std::vector<MotionBlurPointSample> tiny{{QPointF(0, 0), 0}, {QPointF(0.5, 0.5), 0.1}};
    EXPECT_EQ(motionBlurDescriptor(tiny, 6), MotionBlurDescriptor{});
    EXPECT_EQ(motionBlurDescriptor(std::span(stroke).first(1), 6), MotionBlurDescriptor{});
}

// Plain per-pixel form of the line blur: the same discrete lines, every tap read directly.
QImage naiveLineBlur(const QImage& src, double radius, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const bool horizontal = std::abs(c) >= std::abs(s);
    const double slope = horizontal ? s / c : c / s;
    const int half =
        std::max(1, int(std::lround(radius * (horizontal ? std::abs(c) : std::abs(s)))));
    const auto off = [slope](int u) { return int(std::lround(slope * u)); };
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const int u0 = horizontal ? x : y;
            const int line = (horizontal ? y : x) - off(u0);
            int sum[4] = {0, 0, 0, 0};
            for (int u = u0 - half; u <= u0 + half; ++u) {
                int px = horizontal ? u : line + off(u);
                int py = horizontal ? line + off(u) : u;
                px = std::clamp(px, 0, src.width() - 1);
                py = std::clamp(py, 0, src.height() - 1);
                const QRgb v = reinterpret_cast<const QRgb*>(src.constScanLine(py))[px];
                sum[0] += qAlpha(v), sum[1] += qRed(v), sum[2] += qGreen(v), sum[3] += qBlue(v);
            }
            const int n = 2 * half + 1;
            reinterpret_cast<QRgb*>(out.scanLine(y))[x] =
                qRgba((sum[1] + n / 2) / n, (sum[2] + n / 2) / n, (sum[3] + n / 2) / n,
                      (sum[0] + n / 2) / n);
        }
    }
    return out;
}

TEST(MotionBlurApply, LineBlurMatchesPlainAveragingAtEveryAngle)
{
    QRandomGenerator random(7);
    // Down to one pixel, and long enough in either direction to take the blur in several
    // blocks.
    for (const QSize size :
         {QSize(37, 23), QSize(300, 9), QSize(9, 300), QSize(1, 1), QSize(1, 6), QSize(5, 2)}) {
        QImage noise(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) {
                const int a = random.bounded(256);
                reinterpret_cast<QRgb*>(noise.scanLine(y))[x] =
                    qRgba(random.bounded(a + 1), random.bounded(a + 1), random.bounded(a + 1), a);
            }
        for (double degrees : {0.0, 12.0, 30.0, 45.0, 60.0, 90.0, 135.0, -60.0, 180.0, 200.0}) {
            const double angle = degrees * std::numbers::pi / 180.0;
            for (double radius : {1.0, 5.0, 40.0}) {
                QString why;
                EXPECT_TRUE(test::imagesMatch(lineMotionBlur(noise, radius, angle),
                                              naiveLineBlur(noise, radius, angle), 0, 1000, &why))
                    << size.width() << "x" << size.height() << " " << degrees << "° r" << radius
                    << ": " << why.toStdString();
            }
        }
    }
}

TEST(MotionBlurApply, BelowThresholdsOrEmptyClampReturnsTheImageUntouched)
{
    const QImage image = testPattern();
    for (const MotionBlurDescriptor& d :
         {MotionBlurDescriptor{}, MotionBlurDescriptor{0.5, 0.5, 1, 0.5, QPointF(1, 1)}}) {
        const QImage out = applyMotionBlurIfNeeded(image, d);
        EXPECT_EQ(out.cacheKey(), image.cacheKey());
    }
    const MotionBlurDescriptor strong{2, 6, 0, 0, std::nullopt};
    EXPECT_EQ(
        applyMotionBlurIfNeeded(image, strong, std::nullopt, QRectF(200, 200, 10, 10)).cacheKey(),
        image.cacheKey());

    // The pan example of strength 1.2 (radius 1.925) is applied.
    const QImage panned = applyMotionBlurIfNeeded(image, {0.4235, 1.925, 0, 0, std::nullopt});
    EXPECT_EQ(panned.size(), image.size());
    EXPECT_GT(test::compareImages(panned, image).maxChannelDifference, 50);
    // A zoom term without a centre blurs nothing but still crops to the output rectangle.
    const QImage cropped =
        applyMotionBlurIfNeeded(image, {0, 0, 0, 5, std::nullopt}, QRectF(10, 10, 20, 20));
    EXPECT_TRUE(test::imagesMatch(cropped, image.copy(10, 10, 20, 20), 0, 1000));
}

TEST(MotionBlurApply, ClampRectKeepsOutsidePixelsOutOfTheBlur)
{
    // A white window on a red surround: blurring the window alone never pulls in red.
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 0, 0));
    QPainter(&image).fillRect(QRect(10, 10, 40, 20), Qt::white);
    const QImage out = applyMotionBlurIfNeeded(image, {3, 12, 0.3, 0, std::nullopt},
                                               QRectF(0, 0, 60, 40), QRectF(10, 10, 40, 20));
    ASSERT_EQ(out.size(), QSize(60, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(out.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST(MotionBlurApply, ZoomBlurKeepsTheCentreAndStreaksTowardsIt)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter(&image).fillRect(QRect(48, 30, 4, 4), Qt::white);
    const QImage out = applyMotionBlurIfNeeded(image, {2, 0, 0, 16, QPointF(32, 32)});
    EXPECT_EQ(out.pixel(32, 32), image.pixel(32, 32));
    // The square smears outwards along the ray (pixels farther out sample inwards).
    EXPECT_GT(qRed(out.pixel(54, 32)), 0);
    EXPECT_EQ(qRed(out.pixel(44, 32)), 0);
    EXPECT_EQ(qRed(out.pixel(50, 20)), 0);
    // A uniform image stays uniform.
    QImage flat(40, 30, QImage::Format_ARGB32_Premultiplied);
    flat.fill(QColor(10, 100, 200));
    EXPECT_TRUE(test::imagesMatch(radialZoomBlur(flat, QPointF(3, 4), 30), flat, 0, 1000));
}

// Plain per-pixel form of the zoom blur: every tap of every pixel computed on its own. A tap
// on a pixel edge reads the pixel after it, and a streak of a whole length n gets n + 1 taps.
QImage naiveZoomBlur(const QImage& src, QPointF center, double amount)
{
    const int w = src.width();
    const int h = src.height();
    double farthest = 0;
    for (const QPointF corner : {QPointF(0, 0), QPointF(w, 0), QPointF(0, h), QPointF(w, h)})
        farthest = std::max(farthest, std::hypot(corner.x() - center.x(), corner.y() - center.y()));
    const double reach = std::min(amount / farthest, 1.0);
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double dx = center.x() - px, dy = center.y() - py;
            const double length = reach * std::hypot(dx, dy);
            const int taps = std::clamp(int(std::ceil(length - 1e-9)) + 1, 1, 16);
            int sum[4] = {0, 0, 0, 0};
            for (int i = 0; i < taps; ++i) {
                const double f = taps > 1 ? reach / (taps - 1) * i : 0.0;
                const int sx = std::clamp(int(std::floor(px + dx * f + 1e-9)), 0, w - 1);
                const int sy = std::clamp(int(std::floor(py + dy * f + 1e-9)), 0, h - 1);
                const QRgb v = reinterpret_cast<const QRgb*>(src.constScanLine(sy))[sx];
                sum[0] += qAlpha(v), sum[1] += qRed(v), sum[2] += qGreen(v), sum[3] += qBlue(v);
            }
            const auto average = [taps](int s) { return (2 * s + taps) / (2 * taps); };
            reinterpret_cast<QRgb*>(out.scanLine(y))[x] =
                qRgba(average(sum[1]), average(sum[2]), average(sum[3]), average(sum[0]));
        }
    }
    return out;
}

TEST(MotionBlurApply, ZoomBlurMatchesPlainSampling)
{
    QImage noise(61, 43, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(11);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            const int a = random.bounded(256);
            reinterpret_cast<QRgb*>(noise.scanLine(y))[x] =
                qRgba(random.bounded(a + 1), random.bounded(a + 1), random.bounded(a + 1), a);
        }
    // Centres inside, on a pixel centre, on the edge and far outside; streaks from under one
    // pixel to the whole way to the centre.
    for (const QPointF center : {QPointF(20.3, 17.8), QPointF(30.5, 21.5), QPointF(0, 43),
                                 QPointF(-35, 10), QPointF(90.2, -20.7)}) {
        for (double amount : {0.8, 6.0, 23.0, 500.0}) {
            const QImage fast = radialZoomBlur(noise, center, amount);
            const QImage plain = naiveZoomBlur(noise, center, amount);
            // A tap that lands within rounding error of a pixel edge may fall either side.
            const auto difference = test::compareImages(fast, plain);
            EXPECT_TRUE(difference.sameSize);
            EXPECT_GE(difference.psnr, 40) << center.x() << "," << center.y() << " a" << amount;
            int differing = 0;
            for (int y = 0; y < noise.height(); ++y)
                for (int x = 0; x < noise.width(); ++x)
                    differing += fast.pixel(x, y) != plain.pixel(x, y);
            EXPECT_LE(differing, noise.width() * noise.height() / 200)
                << center.x() << "," << center.y() << " a" << amount;
        }
    }
}

TEST(MotionBlurApply, GoldenImagesOfEachBlurKind)
{
    const QImage image = testPattern();
    const struct {
        const char* file;
        MotionBlurDescriptor descriptor;
    } cases[] = {
        {"motion_blur_line.png", {4, 9, 30 * std::numbers::pi / 180, 0, std::nullopt}},
        {"motion_blur_zoom.png", {4, 0, 0, 14, QPointF(40, 30)}},
        {"motion_blur_both.png", {4, 6, -std::numbers::pi / 2, 10, QPointF(70, 20)}},
    };
    for (const auto& c : cases) {
        QString why;
        EXPECT_TRUE(test::matchesGolden(applyMotionBlurIfNeeded(image, c.descriptor),
                                        motionBlurGoldenPath(QString::fromLatin1(c.file)), 2, 45,
                                        &why))
            << c.file << ": " << why.toStdString();
    }
}

} // namespace
} // namespace frambolt
