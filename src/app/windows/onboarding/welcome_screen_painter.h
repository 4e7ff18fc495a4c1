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
// The atmosphere with the still layers that lie over it (haze, top light and vignette, from
// renderWelcomeStillGroup at the same size) joined in the same reduced group. The vignette is
// a black wash, so it darkens the black scanlines drawn over it as it would from above; only
// the faint light band and the noise specks escape it.
void paintWelcomeLightField(QPainter& painter, QSizeF size, double t, QColor backgroundTint,
                            const QImage& stillGroup);
// The light field of a screen of `size` at time t in its reduced picture, as it changes on
// every tick; paintWelcomeLightFieldGroup draws it at full size, as paintWelcomeLightField
// does. Null for an empty size.
QImage renderWelcomeLightFieldGroup(QSize size, double t, QColor backgroundTint,
                                    const QImage& stillGroup);
void paintWelcomeLightFieldGroup(QPainter& painter, QSize size, const QImage& group);
// The haze, top light and vignette of a screen of `size`, rendered at the light field's reduced
// scale; they do not move, so a caller renders them once per size.
QImage renderWelcomeStillGroup(QSize size);
// The still haze over the atmosphere: a translucent dark wash, a warm diagonal gradient and a
// warm glow towards the upper right.
void paintWelcomeHaze(QPainter& painter, QSizeF size);
// The moving artifacts: drifting scanlines with their light band and flickering noise specks.
void paintWelcomeArtifacts(QPainter& painter, QSizeF size, double e);
// The screen's bottom layer: black at 0.14, filled in bands: a translucent fill of the whole
// area is one span per row, which the raster engine hands out to its thread pool.
void paintWelcomeScreenBase(QPainter& painter, QSize size);
// The screen's 1-point outline in white at 0.1, corners of radius 10.
void paintWelcomeOutline(QPainter& painter, QSizeF size);
// The still layers: the light along the top edge and the vignette.
void paintWelcomeTopLight(QPainter& painter, QSizeF size);
void paintWelcomeVignette(QPainter& painter, QSizeF size);

} // namespace frambolt
