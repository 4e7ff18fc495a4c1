#pragma once

#include <QColor>

#include <optional>

namespace frambolt {

// The highlighted word's own text colour after the user picked `chosen` for it: none when the
// choice is the caption's text colour (compared in RGB), so the word keeps following the
// text colour; otherwise the choice.
std::optional<QColor> chosenActiveWordTextColor(const QColor& textColor, const QColor& chosen);

} // namespace frambolt
