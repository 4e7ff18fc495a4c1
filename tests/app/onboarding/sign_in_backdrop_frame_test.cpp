#include "app/windows/onboarding/sign_in_backdrop_frame.h"

#include "app/flows/onboarding/artwork_cycle_state.h"
#include "app/windows/onboarding/artwork_slideshow.h"
#include "app/flows/onboarding/canvas_geometry.h"
#include "app/windows/onboarding/onboarding_colors.h"
#include "app/flows/onboarding/onboarding_tables.h"
#include "app/windows/onboarding/sign_in_artwork_backdrop.h"
#include "app/windows/onboarding/sign_in_artwork_caption.h"
#include "app/windows/onboarding/sign_in_atmosphere_painter.h"
#include "support/image_compare.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <gtest/gtest.h>

#include <cmath>

namespace frambolt::sign_in_backdrop_frame_test {
namespace {

using onboarding::rgba;
using onboarding::white;

constexpr QSize kPane(490, 760);

QImage artwork(QColor a, QColor b)
{
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 640, 480);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(image.rect(), g);
    p.fillRect(QRect(200, 150, 120, 90), Qt::white);
    return image;
}

std::vector<QImage> artworks()
{
    return {artwork(QColor(20, 40, 120), QColor(200, 120, 60)),
            artwork(QColor(120, 20, 90), QColor(30, 180, 200))};
}

// The pane drawn the plain way, every layer whole and blended by the painter, as a frame was
// drawn before anything was kept between frames.
QImage referenceFrame(std::vector<QImage> pictures, double t, double origin, QPointF pointer)
{
    const double w = kPane.width(), h = kPane.height();
    const auto blank = [] {
        QImage image(kPane, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    };
    const auto masked = [&](QImage layer, std::initializer_list<std::pair<double, double>> stops) {
        QPainter p(&layer);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient mask(QPointF(0, 0), QPointF(0, h));
        for (const auto& [at, coverage] : stops)
            mask.setColorAt(at, white(coverage));
        p.fillRect(layer.rect(), mask);
        return layer;
    };
    QImage group = blank();
    const auto blend = [&](const QImage& layer, QPainter::CompositionMode mode, double opacity) {
        QPainter p(&group);
        p.setCompositionMode(mode);
        p.setOpacity(opacity);
        p.drawImage(0, 0, layer);
    };
    {
        QImage glows = blank();
        QPainter p(&glows);
        const double px = pointer.x(), py = pointer.y();
        const QPointF a(std::clamp(0.52 + 0.08 * px + 0.015 * std::sin(0.12 * t), 0.18, 0.82) * w,
                        std::clamp(0.76 + 0.04 * py + 0.01 * std::cos(0.09 * t), 0.55, 0.92) * h);
        QRadialGradient glowA(a, 260, a, 10);
        glowA.setColorAt(0, white(0.18));
        glowA.setColorAt(0.5, rgba(0.48, 0.79, 1.0, 0.16));
        glowA.setColorAt(1, rgba(0.48, 0.79, 1.0, 0));
        p.fillRect(glows.rect(), glowA);
        const QPointF b(std::clamp(0.35 - 0.05 * px, 0.1, 0.6) * w,
                        std::clamp(0.22 - 0.04 * py, 0.08, 0.42) * h);
        QRadialGradient glowB(b, 220);
        glowB.setColorAt(0, rgba(0.91, 0.44, 0.72, 0.18));
        glowB.setColorAt(1, rgba(0.91, 0.44, 0.72, 0));
        p.fillRect(glows.rect(), glowB);
        p.end();
        blend(glows, QPainter::CompositionMode_Overlay, 0.62);
    }
    {
        QImage stars = blank();
        QPainter p(&stars);
        for (const StarParticle& s : StarParticle::stars()) {
            const double phase = s.phase + t * s.speed;
            const double travel = std::pow(phase - std::floor(phase), 2.65);
            const double dx = std::cos(s.angle) * s.horizontalRange;
            const double dy = std::sin(s.angle) * s.verticalRange;
            const double x = 0.52 * w + travel * w * dx, y = 0.48 * h + travel * h * dy;
            if (x < -8 || x > w + 8 || y < -8 || y > 0.92 * h)
                continue;
            const double twinkle =
                0.86 + 0.14 * (std::sin(t * s.twinkleSpeed + s.twinklePhase) + 1) / 2;
            const double side = s.baseSize + travel * s.sizeGrowth, half = side / 2;
            const double trail = std::max(travel * s.trailLength, 0.0);
            const double tx = dx * trail, ty = dy * trail;
            if (trail > 0.6) {
                QLinearGradient g(QPointF(x - tx, y - ty), QPointF(x, y));
                g.setColorAt(0, onboarding::withOpacity(s.color, twinkle * s.opacity * 0.06));
                g.setColorAt(1, onboarding::withOpacity(s.color, twinkle * s.opacity * 0.18));
                p.fillRect(QRectF(x - half - 0.55 * tx, y - half - 0.55 * ty, side + std::abs(tx),
                                  side + std::abs(ty))
                               .toAlignedRect(),
                           g);
            }
            p.fillRect(QRectF(x - half, y - half, side, side).toAlignedRect(),
                       onboarding::withOpacity(s.color, twinkle * s.opacity));
        }
        p.end();
        blend(masked(stars, {{0, 0.26}, {0.12, 1}, {0.82, 1}, {1, 0}}),
              QPainter::CompositionMode_Screen, 0.9);
    }
    {
        QImage grid = blank();
        QPainter p(&grid);
        p.setRenderHint(QPainter::Antialiasing);
        for (const GridLine& line : perspectiveGridLines(t, w, h, pointer)) {
            p.setPen(QPen(white(line.opacity), line.width));
            p.drawLine(line.from, line.to);
        }
        p.end();
        blend(masked(grid, {{0, 0}, {0.46, 0}, {0.6, 0.18}, {0.76, 1}, {1, 1}}),
              QPainter::CompositionMode_Overlay, 0.94);
    }
    {
        QImage lines = blank();
        QPainter p(&lines);
        for (const ScanLine& line : signInScanLines(t, h))
            p.fillRect(QRectF(0, line.y, w, 1), white(line.opacity));
        const double bandY = signInBandTop(t, h);
        QLinearGradient band(QPointF(0, bandY), QPointF(0, bandY + 58));
        band.setColorAt(0, white(0));
        band.setColorAt(0.24, white(0.02));
        band.setColorAt(0.5, rgba(0.6, 0.86, 1.0, 0.08));
        band.setColorAt(0.76, white(0.02));
        band.setColorAt(1, white(0));
        p.fillRect(QRectF(0, bandY, w, 58), band);
        p.end();
        blend(masked(lines, {{0, 0.2}, {0.08, 1}, {0.92, 1}, {1, 0.2}}),
              QPainter::CompositionMode_Overlay, 0.58);
    }

    QImage frame(kPane, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(29, 29, 32));
    QPainter p(&frame);
    p.fillRect(frame.rect(), QColor::fromRgbF(0, 0, 0, 0.24f));
    ArtworkSlideshow slideshow(std::move(pictures), SignInArtworkBackdrop::kFallbackGradient);
    const auto count = slideshow.artworkCount();
    slideshow.paint(p, kPane, ArtworkCycleState::at(t, origin, count));
    p.drawImage(0, 0, group);
    QLinearGradient fall(QPointF(0, 0), QPointF(0, h));
    fall.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.02f));
    fall.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.28f));
    p.fillRect(frame.rect(), fall);
    QLinearGradient sheen(QPointF(0, 0), QPointF(w / 2, h / 2));
    sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.12f));
    sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    p.fillRect(frame.rect(), sheen);
    QLinearGradient dim(QPointF(0, 0), QPointF(w, h));
    dim.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.08f));
    dim.setColorAt(0.5, QColor::fromRgbF(0, 0, 0, 0));
    dim.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.12f));
    p.fillRect(frame.rect(), dim);
    return frame;
}

QImage keptFrame(SignInBackdropFrame& frame, double t, double origin, QPointF pointer)
{
    QImage image(kPane, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(29, 29, 32));
    QPainter p(&image);
    frame.paint(p, kPane, t, origin, pointer);
    return image;
}

// One frame object draws a run of ticks, so whatever it keeps from a frame (the still
// layers, the rows the strokes drew, the glows, the rows under each scan-line colour) is
// carried into the next; each tick must
// still look as the plain drawing does. A level or two apart is the rounding of drawing the
// kept layers as one picture each; a stroke left over from an earlier tick, a missed star or a
// stale artwork is dozens of levels off.
TEST(SignInBackdropFrame, KeptLayersDrawWhatThePlainFrameDraws)
{
    constexpr double origin = 800'000'000;
    struct Tick {
        double intoCycle; // seconds after the slideshow's origin
        QPointF pointer;  // normalised
        const char* what;
    };
    const Tick ticks[] = {
        {1.0, {0, -0.08}, "at rest, no pointer"},
        {1.0 + 1.0 / 30, {0, -0.08}, "the next tick"},
        // A scan line comes back to a row every three pixels of its crawl: the rows kept
        // under it are drawn again.
        {1.0 + 2.0 / 30, {0, -0.08}, "a third tick"},
        {1.0 + 4.0 / 30, {0, -0.08}, "a fifth tick"},
        {2.5, {0.8, 0.9}, "the pointer low right: horizon and glows move"},
        {4.3, {-0.9, -0.7}, "cross-fade starting, pointer high left"},
        {4.55, {0.2, 0.3}, "mid cross-fade"},
        {5.02, {0.2, 0.3}, "the next artwork at rest"},
        {7.0, {0, -0.08}, "the pointer gone"},
    };
    for (const bool withArtworks : {true, false}) {
        SignInBackdropFrame frame(withArtworks ? artworks() : std::vector<QImage>{},
                                  SignInArtworkBackdrop::kFallbackGradient);
        for (const Tick& tick : ticks) {
            SCOPED_TRACE(std::string(tick.what) + (withArtworks ? ", artworks" : ", gradient"));
            const double t = origin + tick.intoCycle;
            const QImage reference = referenceFrame(
                withArtworks ? artworks() : std::vector<QImage>{}, t, origin, tick.pointer);
            QString why;
            EXPECT_TRUE(test::imagesMatch(keptFrame(frame, t, origin, tick.pointer), reference, 3,
                                          1e9, &why))
                << why.toStdString();
        }
    }
}

// An opaque frame is written straight into the rows of the image the painter draws into when
// nothing stands in the way; at an offset, into a window's 32-bit format, or with a clip of the
// painter's own (drawn the painter's way), the frame's pixels are the same, and nothing
// outside the pane or outside the clip is touched.
TEST(SignInBackdropFrame, AnOpaqueFrameIsTheSameWhereverThePainterDrawsIt)
{
    constexpr double origin = 800'000'000, t = origin + 1.0;
    const QPointF pointer(0.3, 0.4);
    SignInBackdropFrame plainFrame(artworks(), SignInArtworkBackdrop::kFallbackGradient);
    const QImage plain = keptFrame(plainFrame, t, origin, pointer);
    struct Target {
        QImage::Format format;
        QPoint offset;
        QRect clip; // in the pane's coordinates; empty: none
        const char* what;
    };
    const Target targets[] = {
        {QImage::Format_ARGB32_Premultiplied, {0, 0}, {}, "at the image's origin"},
        {QImage::Format_RGB32, {37, 21}, {}, "a window's format, at an offset"},
        {QImage::Format_RGB32, {5, 9}, QRect(40, 100, 200, 300), "clipped by the painter"},
    };
    const QColor before(200, 10, 10);
    for (const Target& target : targets) {
        SCOPED_TRACE(target.what);
        SignInBackdropFrame frame(artworks(), SignInArtworkBackdrop::kFallbackGradient);
        QImage image(kPane + QSize(60, 40), target.format);
        image.fill(before);
        {
            QPainter p(&image);
            p.translate(target.offset);
            if (!target.clip.isEmpty())
                p.setClipRect(target.clip);
            frame.paint(p, kPane, t, origin, pointer);
        }
        const QRect drawn = target.clip.isEmpty() ? QRect(QPoint(0, 0), kPane) : target.clip;
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QPoint inPane = QPoint(x, y) - target.offset;
                const QRgb expected =
                    drawn.contains(inPane) ? plain.pixel(inPane) | 0xff000000u : before.rgb();
                wrong += (image.pixel(x, y) | 0xff000000u) != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Given the colour beneath it, a frame that lets it show (mid cross-fade, a see-through
// artwork) is drawn over that colour itself, a band at a time: the same pixels as the frame
// drawn over a picture of that colour, with every step rounded as the painter rounds it.
TEST(SignInBackdropFrame, AFrameOverItsUnderlayIsTheFrameDrawnOverThatColour)
{
    constexpr double origin = 800'000'000;
    QImage seeThrough(640, 480, QImage::Format_ARGB32_Premultiplied);
    seeThrough.fill(QColor(60, 60, 60, 128));
    const QColor underlay(29, 29, 32);
    struct Case {
        std::vector<QImage> pictures;
        double intoCycle;
        const char* what;
    };
    const Case cases[] = {
        {artworks(), 4.3, "cross-fade starting"},
        {artworks(), 4.55, "mid cross-fade"},
        {{seeThrough, seeThrough}, 1.0, "a see-through artwork at rest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SignInBackdropFrame over(c.pictures, SignInArtworkBackdrop::kFallbackGradient);
        SignInBackdropFrame onItsOwn(c.pictures, SignInArtworkBackdrop::kFallbackGradient);
        onItsOwn.setUnderlay(underlay);
        const double t = origin + c.intoCycle;
        EXPECT_TRUE(onItsOwn.paintsOpaque(kPane, t, origin));
        QImage drawn(kPane, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::red);
        {
            QPainter p(&drawn);
            onItsOwn.paint(p, kPane, t, origin, {0.2, 0.3});
        }
        EXPECT_EQ(drawn, keptFrame(over, t, origin, {0.2, 0.3}));
    }
}

TEST(SignInBackdropFrame, AnEmptyPaneDrawsNothingAndTheNextSizeDrawsAgain)
{
    SignInBackdropFrame frame(artworks(), SignInArtworkBackdrop::kFallbackGradient);
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QPainter p(&image);
    frame.paint(p, QSize(0, 760), 10, 0, {0, 0});
    EXPECT_EQ(image.pixel(3, 3), QColor(Qt::red).rgb());
    frame.paint(p, QSize(4, 4), 10, 0, {0, 0});
    p.end();
    EXPECT_NE(image.pixel(3, 3), QColor(Qt::red).rgb());
}

// The pane paints itself whole (the window paints nothing under it): where its picture is not
// opaque, mid cross-fade or over a see-through artwork, the underlay shows, never whatever the
// target held before.
TEST(SignInBackdropFrame, ThePaneShowsItsUnderlayWhereThePictureIsSeeThrough)
{
    QImage seeThrough(640, 480, QImage::Format_ARGB32_Premultiplied);
    seeThrough.fill(QColor(60, 60, 60, 128));
    for (const double intoSlot : {4.55, 1.0}) {
        SCOPED_TRACE(intoSlot);
        SignInArtworkBackdrop backdrop(intoSlot > 4 ? artworks()
                                                    : std::vector<QImage>{seeThrough, seeThrough});
        backdrop.resize(kPane);
        backdrop.setUnderlay(QColor(29, 29, 32));
        const auto renderedOver = [&](QColor before) {
            backdrop.setCycleOrigin(onboardingSecondsNow() - intoSlot);
            QImage image(kPane, QImage::Format_ARGB32_Premultiplied);
            image.fill(before);
            backdrop.render(&image);
            return image;
        };
        // Both at nearly one time: the strokes move a fraction of a pixel between them.
        QString why;
        EXPECT_TRUE(test::imagesMatch(renderedOver(Qt::red), renderedOver(Qt::blue), 6, 30, &why))
            << why.toStdString();
    }
}

// The caption is the card and the hero word only: the pane's shading is the backdrop's, so
// elsewhere the caption leaves the pixels beneath as they are.
TEST(SignInArtworkCaption, LeavesThePaneAloneAwayFromTheCardAndTheWord)
{
    SignInArtworkCaption caption;
    caption.resize(kPane);
    QImage image(kPane, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(100, 110, 120));
    caption.render(&image);
    const QRgb plain = QColor(100, 110, 120).rgb();
    for (const QPoint at : {QPoint(5, 5), QPoint(480, 750), QPoint(245, 100), QPoint(480, 10)})
        EXPECT_EQ(image.pixel(at), plain) << at.x() << "," << at.y();
    // The card, bottom-left, 24 points in.
    EXPECT_NE(image.pixel(40, 720), plain);
}

} // namespace
} // namespace frambolt::sign_in_backdrop_frame_test
