#pragma once

// The interactive spring the inspector's pickers move their selection with: a damped spring of
// response 0.2 s and damping fraction 0.84 (a slight overshoot, settled within 0.3 s), as an
// easing curve over `kInteractiveSpringMilliseconds`.
//
// Thread contract: any thread (pure).

#include <QEasingCurve>

namespace frambolt {

inline constexpr int kInteractiveSpringMilliseconds = 300;

// The spring's position at `progress` of the run, 0 at the start and 1 at the end.
double interactiveSpringValue(double progress);
QEasingCurve interactiveSpringCurve();

} // namespace frambolt
