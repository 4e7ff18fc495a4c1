#pragma once

// The welcome screen's layers as widgets stacked over each other, each drawing one layer of
// the device's screen and, when animated, owning its own clock (see AnimationTicker). None
// takes pointer input: clicks pass to the content above.
//
// Thread contract: main thread only.

#include "app/onboarding/artwork_cycle_state.h"
#include "app/onboarding/artwork_slideshow.h"
#include "app/onboarding/welcome_screen_painter.h"

#include <QWidget>

namespace frambolt {

class AnimationTicker;

// The artwork slideshow (or the fixed gradient without artwork). Its clock runs at 30 Hz but
// it repaints only when the shown frame changes: during a cross-fade or at a slot change.
class PermissionWelcomeArtworkBackdrop : public QWidget {
    Q_OBJECT
public:
    PermissionWelcomeArtworkBackdrop(std::vector<QImage> artworks, QWidget* parent = nullptr);

    // Seconds on the onboarding clock from which the slots are counted.
    void setCycleOrigin(double origin);
    ArtworkCycleState cycleStateAt(double now) const;
    // None without artwork: nothing moves.
    AnimationTicker* ticker() const { return m_ticker; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    ArtworkSlideshow m_slideshow;
    double m_origin = 0;
    ArtworkCycleState m_painted;
    AnimationTicker* m_ticker = nullptr;
};

// The moving light field (30 Hz) with the still haze, top light and vignette over it,
// rendered on its own tick.
class PermissionWelcomeAtmosphereOverlay : public QWidget {
    Q_OBJECT
public:
    PermissionWelcomeAtmosphereOverlay(QColor backgroundTint, QWidget* parent = nullptr);
    AnimationTicker* ticker() const { return m_ticker; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void renderFrame();

    QColor m_tint;
    AnimationTicker* m_ticker;
    // The light field of the last tick at the widget's size: a tick renders it once, every
    // repaint in between (other layers' ticks, the content above) only copies it.
    QImage m_frame;
    // The still layers over the light field, rendered once per size.
    QImage m_still;
    QSize m_stillSize;
};

// The scanlines, their light band and the noise (24 Hz), and the screen's outline.
class PermissionWelcomeArtifacts : public QWidget {
    Q_OBJECT
public:
    explicit PermissionWelcomeArtifacts(QWidget* parent = nullptr);
    AnimationTicker* ticker() const { return m_ticker; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimationTicker* m_ticker;
};

} // namespace frambolt
