#pragma once

// The sign-in window's artwork pane background: the sign-in slideshow (or its fixed gradient)
// under an atmosphere of glows, stars, a perspective grid and scan lines that lean towards the
// pointer, with a soft shading on top. Tracks the pointer over itself.
//
// Thread contract: main thread only.

#include "app/windows/onboarding/sign_in_backdrop_frame.h"

#include <QWidget>

#include <optional>

namespace frambolt {

class AnimationTicker;

class SignInArtworkBackdrop : public QWidget {
    Q_OBJECT
public:
    SignInArtworkBackdrop(std::vector<QImage> artworks, QWidget* parent = nullptr);

    // The gradient shown without artworks, top-left to bottom-right.
    static const std::array<QColor, 3> kFallbackGradient;

    // What lies beneath the pane (the window's background), shown where the frame is not
    // opaque; the palette's window colour until set.
    void setUnderlay(QColor colour);
    void setCycleOrigin(double origin);
    double cycleOrigin() const { return m_origin; }
    // The pointer in this widget's coordinates while it is over the pane.
    std::optional<QPointF> pointerLocation() const { return m_pointer; }
    // The atmosphere's clock and the slideshow's (none without artwork).
    AnimationTicker* atmosphereTicker() const { return m_atmosphereTicker; }
    AnimationTicker* artworkTicker() const { return m_artworkTicker; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SignInBackdropFrame m_frame;
    double m_origin = 0;
    QColor m_underlay;
    std::optional<QPointF> m_pointer;
    AnimationTicker* m_atmosphereTicker;
    AnimationTicker* m_artworkTicker = nullptr;
};

} // namespace frambolt
