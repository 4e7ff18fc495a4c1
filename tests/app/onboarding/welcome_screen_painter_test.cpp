#include "app/onboarding/welcome_screen_painter.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The overlay renders the light field straight into its frame; that frame holds what painting
// the light field on a clear picture leaves, at several sizes and times, and a frame kept
// from another size is remade.
TEST(WelcomeLightField, RenderedFrameIsThePaintedLayer)
{
    const QColor tint = QColor::fromRgbF(0.01f, 0.03f, 0.08f);
    QImage frame(40, 30, QImage::Format_ARGB32_Premultiplied); // reused at other sizes
    for (const QSize size : {QSize(888, 668), QSize(301, 97), QSize(7, 5)}) {
        const QImage still = renderWelcomeStillGroup(size);
        for (const double t : {0.0, 800'000'000.25}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " t " << t);
            QImage painted(size, QImage::Format_ARGB32_Premultiplied);
            painted.fill(Qt::transparent);
            {
                QPainter p(&painted);
                paintWelcomeLightField(p, QSizeF(size), t, tint, still);
            }
            renderWelcomeLightField(frame, size, t, tint, still);
            ASSERT_EQ(frame.size(), size);
            ASSERT_EQ(frame.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_TRUE(frame == painted);
        }
    }
    renderWelcomeLightField(frame, QSize(0, 30), 1, tint, renderWelcomeStillGroup({1, 1}));
    EXPECT_TRUE(frame.isNull());
}

} // namespace
} // namespace frambolt
