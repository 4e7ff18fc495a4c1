/*
 * Turns changes of the enabled, pressed and hovered state into eased repaints. Widget events and
 * the pressed and released signals lead to followState(), which asks the subclass's targetLook()
 * where to go and runs the one animation from m_from to m_to. Its steps write the mixture to
 * m_look, which subclasses read through look() when painting. Showing and hiding skip the
 * animation through jumpToTarget().
 */
#include "app/windows/onboarding/animated_look_button.h"

#include "core/main_thread_check.h"

#include <QEvent>
#include <QVariantAnimation>

namespace frambolt {

AnimatedLookButton::AnimatedLookButton(int easeMilliseconds, QWidget* parent)
    : QAbstractButton(parent), m_ease(new QVariantAnimation(this))
{
    // The three looks keep their defaults here: targetLook() is pure virtual until the subclass is
    // built, so showEvent() fills them.
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_ease->setDuration(easeMilliseconds);
    m_ease->setEasingCurve(QEasingCurve::OutQuad);
    m_ease->setStartValue(0.0);
    m_ease->setEndValue(1.0);
    connect(m_ease, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_look = mixedLook(m_from, m_to, value.toDouble());
        update();
    });
    connect(this, &QAbstractButton::pressed, this, &AnimatedLookButton::followState);
    connect(this, &QAbstractButton::released, this, &AnimatedLookButton::followState);
}

bool AnimatedLookButton::isEasing() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_ease->state() == QAbstractAnimation::Running;
}

int AnimatedLookButton::easeMilliseconds() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_ease->duration();
}

void AnimatedLookButton::followState()
{
    const ButtonLook target = targetLook();
    if (!isVisible()) {
        jumpToTarget();
        return;
    }
    // An event that leaves the target unchanged must not restart a running ease, or its progress
    // would fall back to 0.
    if (target == m_to && (isEasing() || m_look == target))
        return;
    // start() does nothing on a running animation, so it is stopped first to count from 0 again.
    m_ease->stop();
    m_from = m_look;
    m_to = target;
    m_ease->start();
}

void AnimatedLookButton::jumpToTarget()
{
    m_ease->stop();
    m_look = m_to = m_from = targetLook();
    update();
}

void AnimatedLookButton::enterEvent(QEnterEvent* event)
{
    // Set before followState(), since targetLook() can read it through isHovered().
    m_hovered = true;
    followState();
    QAbstractButton::enterEvent(event);
}

void AnimatedLookButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    followState();
    QAbstractButton::leaveEvent(event);
}

void AnimatedLookButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        followState();
    QAbstractButton::changeEvent(event);
}

void AnimatedLookButton::showEvent(QShowEvent* event)
{
    jumpToTarget();
    QAbstractButton::showEvent(event);
}

void AnimatedLookButton::hideEvent(QHideEvent* event)
{
    // Nothing eases out of sight; the hover ends with the window.
    m_hovered = false;
    jumpToTarget();
    QAbstractButton::hideEvent(event);
}

} // namespace frambolt
