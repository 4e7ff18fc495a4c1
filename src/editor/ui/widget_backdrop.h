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

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

class QWidget;

namespace frambolt {

class WidgetBackdrop {
public:
    // The backdrop of `widget` now, in device pixels with the widget's pixel ratio.
    const QImage& of(QWidget& widget);
    // The backdrop with `tint` filled over all of it, kept while the backdrop and the tint
    // stay: one picture to draw where the widget would draw the backdrop and fill it. Null when
    // the backdrop has transparent pixels, whose tinted copy would lie differently over what
    // is beneath.
    const QImage& tinted(QWidget& widget, const QColor& tint);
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
    qint64 m_tintedFrom = 0; // the backdrop's cache key when m_tinted was made
    QColor m_tint;
    QImage m_tinted;
};

} // namespace frambolt
