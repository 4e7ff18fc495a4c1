#pragma once

// A widget's painting that depends only on its size, its screen's pixel ratio and a look
// named by the caller: drawn once into a pixmap and copied at every later repaint. Antialiased
// outlines and translucent fills over a whole panel cost far more than the copy, and the
// panels behind the media library's cards repaint with every page and keystroke.
//
// Thread contract: main thread only (it paints).

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace frambolt {

class CachedWidgetPainting {
public:
    // Paints `widget`'s whole rectangle with `draw` (given a painter whose origin is the
    // widget's top left corner), or copies what the last call drew for the same size, ratio
    // and look.
    template <class Draw>
    void paint(QPainter& painter, const QWidget& widget, int look, const Draw& draw)
    {
        const qreal ratio = widget.devicePixelRatioF();
        if (m_pixmap.isNull() || m_size != widget.size() || m_ratio != ratio || m_look != look) {
            m_size = widget.size();
            m_ratio = ratio;
            m_look = look;
            m_pixmap = QPixmap((QSizeF(m_size) * ratio).toSize());
            m_pixmap.setDevicePixelRatio(ratio);
            m_pixmap.fill(Qt::transparent);
            QPainter cached(&m_pixmap);
            draw(cached);
        }
        painter.drawPixmap(QPoint(0, 0), m_pixmap);
    }

private:
    QPixmap m_pixmap;
    QSize m_size;
    qreal m_ratio = 0;
    int m_look = 0;
};

} // namespace frambolt
