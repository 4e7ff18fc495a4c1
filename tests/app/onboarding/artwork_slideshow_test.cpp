#include "app/windows/onboarding/artwork_slideshow.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace frambolt {
namespace {

QImage artwork(QColor a, QColor b)
{
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 160, 120);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(image.rect(), g);
    p.fillRect(QRect(40, 30, 50, 40), Qt::white);
    return image;
}

// What the slideshow leaves over a coloured screen at cycle state `state`.
QImage drawn(ArtworkSlideshow& slideshow, const ArtworkCycleState& state)
{
    QImage screen(80, 60, QImage::Format_ARGB32_Premultiplied);
    screen.fill(QColor(30, 160, 90));
    QPainter p(&screen);
    slideshow.paint(p, screen.size(), state);
    return screen;
}

int largestChannelDifference(const QImage& a, const QImage& b, const QRect& skipped)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (skipped.contains(x, y))
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// Opaque artworks cross-fade as one premultiplied picture; artworks with see-through pixels
// are drawn one over the other at their opacities. Both must leave the same screen, the
// screen beneath showing through by p·(1 − p) halfway.
TEST(ArtworkSlideshow, TheOnePictureCrossFadeLeavesWhatTwoTranslucentDrawsLeave)
{
    const QImage first = artwork(Qt::red, Qt::blue);
    const QImage second = artwork(Qt::yellow, Qt::black);
    QImage seeThrough = second.copy();
    seeThrough.setPixelColor(0, 0, QColor(0, 0, 0, 0)); // forces the two-draw path
    ArtworkSlideshow opaque({first, second}, {Qt::black, Qt::black, Qt::black});
    ArtworkSlideshow translucent({first, seeThrough}, {Qt::black, Qt::black, Qt::black});
    for (const double e : {4.3, 4.55, 4.85}) { // early, halfway and late in the cross-fade
        SCOPED_TRACE(e);
        const ArtworkCycleState state = ArtworkCycleState::at(e, 0, 2);
        ASSERT_TRUE(state.drawsNext());
        const QImage one = drawn(opaque, state);
        const QImage two = drawn(translucent, state);
        // The see-through pixel's corner differs on purpose.
        EXPECT_LE(largestChannelDifference(one, two, QRect(0, 0, 6, 6)), 3);
    }
    // Halfway the screen beneath shows through: neither artwork has any green.
    const QImage halfway = drawn(opaque, ArtworkCycleState::at(4.55, 0, 2));
    EXPECT_GT(qGreen(halfway.pixel(79, 59)), 10);
}

// The slideshow says it covers the screen with opaque pixels exactly when nothing beneath
// shows through what it draws (its widget is then marked opaque and nothing beneath is
// painted); the opaque picture it then copies leaves what drawing it over the screen leaves.
TEST(ArtworkSlideshow, CoversOpaquelyOnlyWhenNothingBeneathShows)
{
    const QImage first = artwork(Qt::red, Qt::blue);
    QImage seeThrough = artwork(Qt::yellow, Qt::black);
    seeThrough.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    ArtworkSlideshow opaque({first, artwork(Qt::yellow, Qt::black)},
                            {Qt::black, Qt::black, Qt::black});
    ArtworkSlideshow translucent({seeThrough, first}, {Qt::black, Qt::black, Qt::black});
    ArtworkSlideshow gradient({}, {Qt::blue, Qt::magenta, Qt::red});
    const QSize screen(80, 60);
    struct Case {
        ArtworkSlideshow* slideshow;
        double e;
        bool opaque;
    };
    for (const Case& c : {Case{&opaque, 1.0, true}, Case{&opaque, 4.55, false},
                          Case{&opaque, 5.2, true}, Case{&translucent, 1.0, false},
                          Case{&translucent, 5.2, true}, Case{&gradient, 4.55, true}}) {
        SCOPED_TRACE(c.e);
        const ArtworkCycleState state = ArtworkCycleState::at(c.e, 0, c.slideshow->artworkCount());
        EXPECT_EQ(c.slideshow->paintsOpaque(screen, state), c.opaque);
        const QImage shown = drawn(*c.slideshow, state);
        if (!c.opaque)
            continue;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ASSERT_EQ(qAlpha(shown.pixel(x, y)), 255) << x << "," << y;
    }
    EXPECT_FALSE(opaque.paintsOpaque(QSize(0, 60), ArtworkCycleState{}));
    // The copied picture is the artwork itself (here of the screen's size: filled 1:1).
    const QImage exact = artwork(Qt::red, Qt::blue).scaled(screen);
    ArtworkSlideshow oneToOne({exact, exact.mirrored()}, {Qt::black, Qt::black, Qt::black});
    EXPECT_EQ(
        largestChannelDifference(drawn(oneToOne, ArtworkCycleState::at(1.0, 0, 2)), exact, QRect()),
        0);
}

// Three artworks shown through three cross-fades at 30 frames a second: the artwork that
// leaves a cross-fade came in with the one before, at the same blur steps, so only the first
// cross-fade blurs both artworks; each later one blurs its incoming artwork alone, and the
// copies kept are those of the two artworks on screen.
TEST(ArtworkSlideshow, EachCrossFadeBlursOnlyItsIncomingArtwork)
{
    ArtworkSlideshow slideshow(
        {artwork(Qt::red, Qt::blue), artwork(Qt::yellow, Qt::black), artwork(Qt::green, Qt::white)},
        {Qt::black, Qt::black, Qt::black});
    std::int64_t madeBefore = 0;
    for (int fade = 0; fade < 3; ++fade) {
        SCOPED_TRACE(fade);
        for (double e = 5 * fade + 4.1; e < 5 * fade + 5; e += 1.0 / 30) {
            drawn(slideshow, ArtworkCycleState::at(e, 0, 3));
            ASSERT_LE(slideshow.softenedCopiesKept(), 40u);
        }
        const std::int64_t made = slideshow.softenedCopiesMade() - madeBefore;
        madeBefore = slideshow.softenedCopiesMade();
        EXPECT_GT(made, 10); // a step of 0.25 points: most of the 20 steps from 0 to 5 points
        EXPECT_LE(made, fade == 0 ? 40 : 20);
        // At rest only the artwork on screen keeps its copies.
        drawn(slideshow, ArtworkCycleState::at(5 * fade + 6, 0, 3));
        EXPECT_LE(slideshow.softenedCopiesKept(), 20u);
    }
}

} // namespace
} // namespace frambolt
