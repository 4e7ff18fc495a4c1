/*
 * Computes a damped spring's position in closed form, with no state between calls, and hands the
 * same function to QEasingCurve as a custom easing.
 */
#include "editor/ui/motion/spring_curve.h"

#include <cmath>
#include <numbers>

namespace frambolt {

namespace {

constexpr double kResponseSeconds = 0.2;
constexpr double kDampingFraction = 0.84;

qreal springEasing(qreal progress)
{
    return interactiveSpringValue(progress);
}

} // namespace

double interactiveSpringValue(double progress)
{
    if (progress <= 0)
        return 0;
    // The formula itself ends near 1.0004 at 0.3 s, so the end is pinned to exactly 1.
    if (progress >= 1)
        return 1;
    // An underdamped spring released from rest at 0 towards 1.
    const double natural = 2 * std::numbers::pi / kResponseSeconds;
    const double decay = kDampingFraction * natural;
    // Needs a damping fraction below 1: at 1 this is zero and the division below yields NaN.
    const double damped = natural * std::sqrt(1 - kDampingFraction * kDampingFraction);
    const double t = progress * kInteractiveSpringMilliseconds / 1000.0;
    return 1 -
           std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
}

QEasingCurve interactiveSpringCurve()
{
    QEasingCurve curve;
    curve.setCustomType(springEasing);
    return curve;
}

} // namespace frambolt
