#pragma once

// The sign-in window's painted buttons, easing between their looks (button_looks.h):
// - AuthPrimaryButton: 52 points high, filling its width, a rounded body of `fill` (at 0.72
//   when disabled) under a white wash and outline; an optional leading mark ("G") before the
//   title. Eases 0.14 s.
// - AuthInlineButton: a text link whose pill lights up under the pointer; the idle label is
//   white at the base opacity. Eases 0.12 s.
//
// Thread contract: main thread only.

#include "app/windows/onboarding/animated_look_button.h"

#include <QColor>

namespace frambolt {

class AuthPrimaryButton : public AnimatedLookButton {
    Q_OBJECT
public:
    AuthPrimaryButton(QColor fill, QColor foreground, QWidget* parent = nullptr);

    void setFill(QColor fill);
    QColor fill() const { return m_fill; }
    // Drawn before the title in a larger bold face, 12 points apart ("G"); empty for none.
    void setLeadingMark(const QString& mark);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    ButtonLook targetLook() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_foreground;
    QString m_mark;
};

class AuthInlineButton : public AnimatedLookButton {
    Q_OBJECT
public:
    AuthInlineButton(double baseForegroundOpacity, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    ButtonLook targetLook() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    double m_baseOpacity;
};

} // namespace frambolt
