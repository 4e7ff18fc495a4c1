#pragma once

// What lies beneath a widget that is drawn over its parents with translucent parts: the
// window's background and each ancestor's own painting (no other children), as an image of
// the widget's size. A widget that lays this image first paints every pixel of its rect, so
// it can set Qt::WA_OpaquePaintEvent and an update of it repaints it alone, never the panes
// beneath it (which would otherwise repaint with every frame it shows).
//
// The image is drawn again when the widget's place in its window, its size, the window's size
// or the pixel ratio changed; ancestors whose look changes otherwise call invalidate().
//
// Thread contract: main thread only.

#include <QImage>
#include <QPoint>
#include <QSize>

class QWidget;

namespace frambolt {

class WidgetBackdrop {
public:
    // The backdrop of `widget` now, in device pixels with the widget's pixel ratio.
    const QImage& of(QWidget& widget);
    void invalidate() { m_image = {}; }

private:
    struct Key {
        const QWidget* window = nullptr;
        QPoint inWindow;
        QSize size;
        QSize windowSize;
        qreal pixelRatio = 0;
        bool operator==(const Key&) const = default;
    };
    Key m_key;
    QImage m_image;
};

} // namespace frambolt
