/*
 * Compares colours in RGB, so equal colours match across colour specs, but returns a differing
 * choice unconverted.
 */
#include "editor/model/captions/active_word_text_color.h"

namespace frambolt {

std::optional<QColor> chosenActiveWordTextColor(const QColor& textColor, const QColor& chosen)
{
    const QColor text = textColor.isValid() ? textColor.toRgb() : textColor;
    if (chosen.toRgb() == text)
        return std::nullopt;
    return chosen;
}

} // namespace frambolt
