#pragma once

// Colour helpers of the onboarding painters: sRGB components and opacity in 0 … 1, the
// opacity clamped so a computed one never wraps.

#include <QColor>

#include <algorithm>

namespace frambolt::onboarding {

inline QColor rgba(double r, double g, double b, double a)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(std::clamp(a, 0.0, 1.0)));
}

inline QColor white(double a)
{
    return rgba(1, 1, 1, a);
}

// `c` with its opacity multiplied by `opacity`.
inline QColor fadedBy(QColor c, double opacity)
{
    c.setAlphaF(float(std::clamp(c.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

// `c` with the opacity `a`.
inline QColor withOpacity(QColor c, double a)
{
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

} // namespace frambolt::onboarding
