#include "app/windows/onboarding/welcome_screen_painter.h"

#include "render/effects/image_enlarge.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

QImage clear(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The overlay keeps the light field of each tick in its reduced picture and enlarges it band
// by band as it paints. What that leaves is the painted layer, and the same as enlarging the
// whole picture and drawing it at once, at sizes whose last band is short or that are
// smaller than one band.
TEST(WelcomeLightField, TickPictureDrawsAsTheLayer)
{
    const QColor tint = QColor::fromRgbF(0.01f, 0.03f, 0.08f);
    for (const QSize size : {QSize(888, 668), QSize(301, 97), QSize(7, 5)}) {
        const QImage still = renderWelcomeStillGroup(size);
        for (const double t : {0.0, 800'000'000.25}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " t " << t);
            QImage painted = clear(size);
            {
                QPainter p(&painted);
                paintWelcomeLightField(p, QSizeF(size), t, tint, still);
            }
            const QImage group = renderWelcomeLightFieldGroup(size, t, tint, still);
            QImage fromTick = clear(size);
            {
                QPainter p(&fromTick);
                paintWelcomeLightFieldGroup(p, size, group);
            }
            QImage whole = clear(size);
            {
                QImage enlarged;
                enlargeBilinear(group, size, enlarged);
                QPainter p(&whole);
                p.drawImage(0, 0, enlarged);
            }
            EXPECT_TRUE(fromTick == painted);
            EXPECT_TRUE(fromTick == whole);
        }
    }
    EXPECT_TRUE(renderWelcomeLightFieldGroup(QSize(0, 30), 1, tint, renderWelcomeStillGroup({1, 1}))
                    .isNull());
}

} // namespace
} // namespace frambolt
