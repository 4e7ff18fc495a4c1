#pragma once

// The welcome screen's layers as widgets stacked over each other, each drawing one layer of
// the device's screen and, when animated, owning its own clock (see AnimationTicker). Given
// the screen's LayerRepaints, a layer's clock repaints the screen through it, so the layers
// share one repaint per frame; without, each repaints itself. None takes pointer input: clicks
// pass to the content above.
//
// Thread contract: main thread only.

#include "app/flows/onboarding/artwork_cycle_state.h"
#include "app/windows/onboarding/artwork_slideshow.h"
#include "app/windows/onboarding/welcome_screen_painter.h"

#include <QWidget>

namespace frambolt {

class AnimationTicker;
class LayerRepaints;

// The artwork slideshow (or the fixed gradient without artwork). Its clock runs at 30 Hz but
// it repaints only when the shown frame changes: during a cross-fade or at a slot change.
// While it shows one opaque picture it is marked opaque, so what lies beneath it is not
// painted.
class PermissionWelcomeArtworkBackdrop : public QWidget {
    Q_OBJECT
public:
    PermissionWelcomeArtworkBackdrop(std::vector<QImage> artworks, QWidget* parent = nullptr,
                                     LayerRepaints* repaints = nullptr);

    // Seconds on the onboarding clock from which the slots are counted.
    void setCycleOrigin(double origin);
    ArtworkCycleState cycleStateAt(double now) const;
    // None without artwork: nothing moves.
    AnimationTicker* ticker() const { return m_ticker; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tick();
    // Takes the state of `now` as the one to show; whether it changed.
    bool follow(double now);
    void followOpacity();

    ArtworkSlideshow m_slideshow;
    LayerRepaints* m_repaints;
    double m_origin = 0;
    ArtworkCycleState m_shown;
    AnimationTicker* m_ticker = nullptr;
};

// The moving light field (30 Hz) with the still haze, top light and vignette over it,
// rendered on its own tick. It changes on every tick, so its clock leads the screen's
// repaints.
class PermissionWelcomeAtmosphereOverlay : public QWidget {
    Q_OBJECT
public:
    PermissionWelcomeAtmosphereOverlay(QColor backgroundTint, QWidget* parent = nullptr,
                                       LayerRepaints* repaints = nullptr);
    AnimationTicker* ticker() const { return m_ticker; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void renderFrame();

    QColor m_tint;
    AnimationTicker* m_ticker;
    // The light field of the last tick in its reduced picture: a tick renders it once, every
    // repaint (other layers' ticks, the content above) enlarges it as it blends it.
    QImage m_group;
    QSize m_groupSize;
    // The still layers over the light field, rendered once per size.
    QImage m_still;
    QSize m_stillSize;
};

// The scanlines, their light band and the noise (24 Hz), and the screen's outline. They are
// drawn at the time of the last tick, so repaints between ticks show the same picture.
class PermissionWelcomeArtifacts : public QWidget {
    Q_OBJECT
public:
    explicit PermissionWelcomeArtifacts(QWidget* parent = nullptr,
                                        LayerRepaints* repaints = nullptr);
    AnimationTicker* ticker() const { return m_ticker; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LayerRepaints* m_repaints;
    double m_time;
    AnimationTicker* m_ticker;
};

} // namespace frambolt
