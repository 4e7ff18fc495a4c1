/*
 * Checks that the tinted backdrop, laid over a striped picture in one step, gives the same pixels
 * as painting the backdrop and then the tint. The stripes would show through wherever the two
 * differ in coverage. A backdrop that is not opaque must give a null image instead.
 */
#include "editor/ui/widget_backdrop.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// A picture of stripes, standing for whatever a widget is painted over.
QImage striped(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 160, 90));
    QPainter painter(&image);
    for (int x = 0; x < size.width(); x += 6)
        painter.fillRect(x, 0, 3, size.height(), QColor(200, 40, 120, 180));
    return image;
}

TEST(WidgetBackdrop, TintedIsTheBackdropWithTheFillOverItWhereItIsOpaque)
{
    QWidget window;
    window.resize(120, 80);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(70, 80, 95));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    QWidget child(&window);
    child.setGeometry(10, 12, 90, 50);
    const QColor tint(0, 0, 0, 13);

    WidgetBackdrop backdrop;
    // The same WidgetBackdrop serves both sizes, so an image kept for 90 x 50 must not be returned
    // once the child is 64 x 40.
    for (const QSize size : {QSize(90, 50), QSize(64, 40)}) {
        SCOPED_TRACE(size.width());
        child.resize(size);
        QImage painted = striped(size);
        {
            QPainter painter(&painted);
            painter.drawImage(0, 0, backdrop.of(child));
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(child.rect(), tint);
        }
        const QImage& tinted = backdrop.tinted(child, tint);
        ASSERT_FALSE(tinted.isNull());
        QImage laid = striped(size);
        // The temporary painter ends with this statement, so `laid` is complete before it is
        // compared.
        QPainter(&laid).drawImage(0, 0, tinted);
        EXPECT_EQ(laid, painted);
    }

    // A translucent backdrop would lie over what is beneath: none is kept.
    palette.setColor(QPalette::Window, QColor(70, 80, 95, 120));
    window.setPalette(palette);
    child.setPalette(palette);
    backdrop.invalidate();
    EXPECT_TRUE(backdrop.tinted(child, tint).isNull());
}

} // namespace
} // namespace frambolt
