#pragma once

// A painted button of the onboarding windows whose look (button_looks.h) follows its enabled,
// pressed and hovered state with an ease-out change of a fixed length: a change of state
// starts from the look shown at that moment. Hidden, it runs no animation and shows the
// target look when it appears again. Subclasses name the target look and paint `look()`.
//
// Thread contract: main thread only.

#include "app/flows/onboarding/button_looks.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace frambolt {

class AnimatedLookButton : public QAbstractButton {
    Q_OBJECT
public:
    AnimatedLookButton(int easeMilliseconds, QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    // The look being shown, part of the way to the target while easing.
    const ButtonLook& look() const { return m_look; }
    bool isEasing() const;
    int easeMilliseconds() const;

protected:
    virtual ButtonLook targetLook() const = 0;
    // Eases towards the target look; subclasses call it when what the target depends on
    // changes outside the button's own state.
    void followState();

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void jumpToTarget();

    QVariantAnimation* m_ease;
    ButtonLook m_from;
    ButtonLook m_to;
    ButtonLook m_look;
    bool m_hovered = false;
};

} // namespace frambolt
