#pragma once

// Selection and hover rings on the live preview: a line of width 1 with a soft glow of
// radius 10 around it. Stroking the glow's wide antialiased pens costs more than the rest of
// the stage's paint together, and a ring rarely changes between paints (an edit elsewhere, a
// frame arriving), so each ring is drawn once into a picture and that picture is shown until
// its path or opacity changes.
//
// Thread contract: main thread only (a widget's paint).

#include <QImage>
#include <QPainterPath>
#include <QPointF>

#include <array>

class QPainter;

namespace frambolt {

class StageRingPainter {
public:
    // Draws the ring along `path` (in the painter's coordinates, which must be untransformed
    // but for the device pixel ratio `ratio`).
    void draw(QPainter& painter, const QPainterPath& path, double strokeOpacity, double glowOpacity,
              qreal ratio);

private:
    struct Ring {
        QPainterPath path;
        double strokeOpacity = 0;
        double glowOpacity = 0;
        qreal ratio = 1;
        QImage picture;
        QPointF origin;
        quint64 lastUse = 0;
    };
    // A paint shows a few rings at most (media window, camera, annotation hover and selection).
    std::array<Ring, 4> m_rings;
    quint64 m_uses = 0;
};

// Strokes the ring directly (what the cached picture holds).
void strokeStageRing(QPainter& painter, const QPainterPath& path, double strokeOpacity,
                     double glowOpacity);

} // namespace frambolt
