/*
 * Fades, unblurs and slides a widget into place by running a damped spring after a pause.
 * setVisible() aims a group of pause and spring at 0 or 1; the spring's values go to RevealEffect,
 * which turns the current progress into opacity, blur and shift when the widget is drawn. That
 * progress is the one record of how far the reveal has come, so a reversed animation starts from
 * it. The easing functions and the spring's duration must use the same response and damping, or
 * the motion runs at the wrong speed.
 */
#include "app/windows/onboarding/stagger_reveal.h"

#include "app/flows/onboarding/canvas_geometry.h"
#include "core/main_thread_check.h"
#include "render/frame/compositor_image_operations.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QSignalBlocker>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>
#include <numbers>

namespace frambolt {

// Closed form of an underdamped spring released at rest from 0 towards 1. `damping` must be below
// 1: at 1 the damped frequency is 0 and the division below fails. With 0.86 the value peaks about
// 0.5 % above 1 before it settles.
double dampedSpring(double t, double response, double damping)
{
    if (t <= 0)
        return 0;
    const double omega = 2 * std::numbers::pi / response;
    const double decay = damping * omega;
    const double damped = omega * std::sqrt(1 - damping * damping);
    return 1 -
           std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
}

namespace {

// How long the spring runs: until its envelope is below 0.1 %.
double settleSeconds(double response, double damping)
{
    // Solves exp(-decay × t) = 1/1000 for t. Response 0.72 with damping 0.86 gives about 0.92 s,
    // and 0.76 gives about 0.97 s.
    return std::log(1000.0) / (damping * 2 * std::numbers::pi / response);
}

// Easing curves take plain functions: one per response in use.
qreal staggerEasing(qreal progress)
{
    if (progress >= 1) // the spring's tail is cut at 0.1 %: land exactly
        return 1;
    // Turns the animation's 0 to 1 back into seconds of spring time. Halfway through, at 0.46 s,
    // the spring already stands at about 0.967.
    const double duration = settleSeconds(0.72, 0.86);
    return dampedSpring(progress * duration, 0.72, 0.86);
}

qreal gateEasing(qreal progress)
{
    if (progress >= 1)
        return 1;
    const double duration = settleSeconds(0.76, 0.86);
    return dampedSpring(progress * duration, 0.76, 0.86);
}

} // namespace

// Draws the widget at the reveal's progress: opacity, blur and downward shift.
class RevealEffect : public QGraphicsEffect {
public:
    RevealEffect(double yOffset, double hiddenBlur, QObject* parent)
        : QGraphicsEffect(parent), m_yOffset(yOffset), m_hiddenBlur(hiddenBlur)
    {
    }
    double progress() const { return m_progress; }
    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        // Room for the shift in both directions; draw() pads its source pixmap to this rectangle.
        return rect.adjusted(0, -std::abs(m_yOffset), 0, std::abs(m_yOffset));
    }

protected:
    void draw(QPainter* painter) override
    {
        const double shown = std::clamp(m_progress, 0.0, 1.0);
        // At rest the source is drawn directly, without a pixmap. The second test leaves out an
        // overshoot beyond 1.002, which still has to be drawn shifted.
        if (shown >= 0.999 && std::abs(m_progress - 1) < 0.002) {
            drawSource(painter);
            return;
        }
        if (shown <= 0.001)
            return;
        QPoint offset;
        const QPixmap pixmap =
            sourcePixmap(Qt::LogicalCoordinates, &offset, PadToEffectiveBoundingRect);
        // Blur and opacity use the clamped value. With a hidden blur of 14 the radius falls under
        // 0.5, and blurring stops, once about 96.4 % is shown.
        const double radius = m_hiddenBlur * (1 - shown);
        painter->save();
        painter->setOpacity(painter->opacity() * shown);
        // Unclamped on purpose of the overshoot: at progress 1.005 an offset of 20 lifts the
        // widget 0.1 above its resting place.
        painter->translate(0, m_yOffset * (1 - m_progress));
        if (radius >= 0.5)
            painter->drawImage(offset, blurred(pixmap.toImage(), radius / 2));
        else
            painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    double m_yOffset;
    double m_hiddenBlur;
    double m_progress = 0;
};

// The effect starts at progress 0, so the widget is hidden as soon as it is installed. Pause and
// spring are put in the group once; later calls change the spring's end points and leave the delay
// as it is.
StaggerRevealModifier::StaggerRevealModifier(QWidget& target, long long index, double yOffset,
                                             RevealTiming timing)
    : QObject(&target), m_target(target), m_index(index), m_timing(timing),
      m_effect(new RevealEffect(yOffset, timing.hiddenBlur, &target)),
      m_group(new QSequentialAnimationGroup(this)), m_spring(new QVariantAnimation(this))
{
    target.setGraphicsEffect(m_effect);
    // An easing curve takes a plain function and cannot carry the response, so the timing picks
    // one of two fixed springs: up to 0.74 the 0.72 s one, above it the 0.76 s one.
    const bool gate = timing.springResponse > 0.74;
    m_spring->setDuration(int(std::round(1000 * settleSeconds(gate ? 0.76 : 0.72, 0.86))));
    QEasingCurve curve;
    curve.setCustomType(gate ? gateEasing : staggerEasing);
    m_spring->setEasingCurve(curve);
    connect(m_spring, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_effect->setProgress(v.toDouble()); });
    m_group->addPause(delayMs());
    m_group->addAnimation(m_spring);
}

int StaggerRevealModifier::delayMs() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return int(std::lround(1000 * revealDelaySeconds(m_index, m_timing.delayStep)));
}

double StaggerRevealModifier::progress() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_effect->progress();
}

bool StaggerRevealModifier::isAnimating() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_group->state() == QAbstractAnimation::Running;
}

void StaggerRevealModifier::setVisible(bool visible)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Nothing to do when already at rest at the target. A repeated call during an animation does
    // restart it, delay included, from the progress reached.
    if (visible == m_visible && !isAnimating() &&
        std::abs(m_effect->progress() - (visible ? 1 : 0)) < 1e-9)
        return;
    m_visible = visible;
    m_group->stop();
    {
        // Changing the end points re-evaluates the spring at its last time; the widget must
        // keep its look until the delay is over.
        const QSignalBlocker quiet(m_spring);
        // Starting from the current progress avoids a jump: hiding at 0.4 springs from 0.4 to 0.
        m_spring->setStartValue(m_effect->progress());
        m_spring->setEndValue(visible ? 1.0 : 0.0);
    }
    m_group->start();
}

void StaggerRevealModifier::finish()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!isAnimating())
        return;
    m_group->setCurrentTime(m_group->totalDuration());
    m_group->stop();
    // Sets the end value outright, so the result does not hang on the last value the spring sent.
    m_effect->setProgress(m_visible ? 1.0 : 0.0);
}

} // namespace frambolt

namespace frambolt {

// Unlike finish(), this also works when nothing is running. The group is stopped first, since a
// spring still under way would overwrite the progress on its next step.
void StaggerRevealModifier::jumpTo(bool visible)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_group->stop();
    m_visible = visible;
    m_effect->setProgress(visible ? 1.0 : 0.0);
}

} // namespace frambolt
