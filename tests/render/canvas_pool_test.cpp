#include "render/compositor/canvas_pool.h"
#include "render/compositor/scene_transition_images.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace frambolt {
namespace {

QImage filledCanvas(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(CanvasPool, HandsOutOnlyPicturesOfTheSizeThatNobodyElseHolds)
{
    CanvasPool pool;
    EXPECT_TRUE(pool.take({64, 36}).isNull());

    QImage held = filledCanvas({64, 36}, Qt::red);
    const uchar* memory = held.constBits();
    pool.keep(held);
    EXPECT_TRUE(pool.take({64, 36}).isNull()) << "still held by the caller";
    held = QImage();
    EXPECT_TRUE(pool.take({32, 18}).isNull()) << "another size";
    const QImage free = pool.take({64, 36});
    EXPECT_EQ(free.constBits(), memory);
    EXPECT_EQ(pool.size(), 0u);

    // Another format is never kept, nor a null picture.
    pool.keep(QImage(64, 36, QImage::Format_RGB32));
    pool.keep(QImage());
    EXPECT_EQ(pool.size(), 0u);
}

TEST(CanvasPool, KeepsFewPicturesOfTheCurrentSizeAndEachOnce)
{
    CanvasPool pool;
    QImage picture = filledCanvas({64, 36}, Qt::blue);
    pool.keep(picture);
    pool.keep(picture);
    EXPECT_EQ(pool.size(), 1u) << "the same memory twice";

    // A new stage size lets the old pictures go.
    pool.keep(filledCanvas({80, 45}, Qt::blue));
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_TRUE(pool.take({64, 36}).isNull());
    EXPECT_FALSE(pool.take({80, 45}).isNull());

    // Full: a free picture makes room; while all are held, nothing more is kept.
    std::vector<QImage> held;
    for (std::size_t i = 0; i < CanvasPool::kCapacity; ++i) {
        held.push_back(filledCanvas({64, 36}, Qt::green));
        pool.keep(held.back());
    }
    const QImage extra = filledCanvas({64, 36}, Qt::yellow);
    pool.keep(extra);
    EXPECT_EQ(pool.size(), CanvasPool::kCapacity);
    held.front() = QImage();
    pool.keep(extra);
    EXPECT_EQ(pool.size(), CanvasPool::kCapacity);
    held.clear();
    // The kept extra is the one picture of the pool still held (by `extra`).
    std::size_t handedOut = 0;
    while (!pool.take({64, 36}).isNull())
        ++handedOut;
    EXPECT_EQ(handedOut, CanvasPool::kCapacity - 1);
}

// A scene with a marker, so moves and crops show in a comparison.
QImage markedScene(QColor fill, QColor marker)
{
    QImage image = filledCanvas({160, 90}, fill);
    QPainter painter(&image);
    painter.fillRect(QRectF(16, 14, 40, 18), marker);
    return image;
}

// Transition pictures drawn through a pool equal those drawn in new memory, for every style
// (each draws its own way), and never land in a picture the caller still holds.
TEST(CanvasPool, TransitionPicturesDrawnThroughThePoolMatchAndLeaveHeldPicturesAlone)
{
    const QImage outgoing = markedScene(QColor(40, 110, 220), Qt::white);
    const QImage incoming = markedScene(QColor(240, 150, 40), Qt::black);
    for (ScreenSceneTransitionStyle style : allCases<ScreenSceneTransitionStyle>()) {
        SCOPED_TRACE(rawValue(style).toStdString());
        CanvasPool pool;
        std::vector<QImage> held;
        std::vector<QImage> heldCopies;
        for (double progress : {0.3, 0.5, 0.7}) {
            const QImage expected = composeSceneTransition(outgoing, incoming, style, progress);
            // The incoming scene is handed over as a fresh picture, as the renderer does.
            const QImage drawn =
                composeSceneTransition(outgoing, incoming.copy(), style, progress, &pool);
            EXPECT_EQ(drawn, expected) << progress;
            pool.keep(drawn);
            held.push_back(drawn);
            heldCopies.push_back(drawn.copy());
        }
        for (std::size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(held[i], heldCopies[i]) << i;
        EXPECT_LE(pool.size(), CanvasPool::kCapacity);
    }
}

} // namespace
} // namespace frambolt
