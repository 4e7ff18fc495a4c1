#pragma once

// The welcome screen's drawn layers, each a pure function of the canvas size and the time
// (seconds on the onboarding clock). Main thread or any thread with its own painter.

#include <QColor>
#include <QImage>
#include <QSizeF>

class QPainter;

namespace frambolt {

// Tint, 28 swaying aurora bands, a diagonal sheen and two glows, composited as one group and
// then drawn over what the painter holds.
void paintWelcomeAtmosphere(QPainter& painter, QSizeF size, double t, QColor backgroundTint);
// The still haze over the atmosphere: a translucent dark wash, a warm diagonal gradient and a
// warm glow towards the upper right.
void paintWelcomeHaze(QPainter& painter, QSizeF size);
// The moving artifacts: drifting scanlines with their light band and flickering noise specks.
void paintWelcomeArtifacts(QPainter& painter, QSizeF size, double e);
// The still artifacts: the light along the top edge (under the scanlines) and the vignette
// (over the noise).
void paintWelcomeTopLight(QPainter& painter, QSizeF size);
void paintWelcomeVignette(QPainter& painter, QSizeF size);

// The still layers of the screen rendered once per size: haze and top light under the moving
// artifacts, the vignette over them.
struct WelcomeStillLayers {
    QImage under;
    QImage over;
    static WelcomeStillLayers render(QSize size);
};

} // namespace frambolt
