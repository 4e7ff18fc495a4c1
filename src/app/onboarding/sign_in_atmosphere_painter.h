#pragma once

// The sign-in pane's atmosphere: two glows, the star field, the perspective grid and the scan
// lines, composited as one group over what the painter holds. A pure function of the canvas
// size, the time (seconds on the onboarding clock) and the normalised pointer.

#include <QPointF>
#include <QSizeF>

class QPainter;

namespace frambolt {

void paintSignInAtmosphere(QPainter& painter, QSizeF size, double t, QPointF pointer);

} // namespace frambolt
