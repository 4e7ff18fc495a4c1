#pragma once

// The welcome window's rounded translucent button, painted in its normal, hovered, pressed
// and disabled looks (see button_looks.h) from three colours, easing 0.14 s between them.
//
// Thread contract: main thread only.

#include "app/windows/onboarding/animated_look_button.h"

#include <QColor>

namespace frambolt {

struct GlassButtonStyle {
    QColor fill;       // tint of the body
    QColor stroke;     // outer 1-point outline
    QColor foreground; // label
};

class GlassButton : public AnimatedLookButton {
    Q_OBJECT
public:
    GlassButton(const QString& text, GlassButtonStyle style, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    ButtonLook targetLook() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    GlassButtonStyle m_style;
};

} // namespace frambolt
