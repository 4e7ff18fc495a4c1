/*
 * Turns slider values into display texts: the whole-number and percent forms share one rounding
 * helper that yields nothing for a value it cannot convert, while the material and printf forms
 * stand on their own.
 */
#include "editor/ui/inspector/rows/inspector_value_text.h"

#include "render/editor_options.h"

#include <cmath>
#include <limits>

namespace frambolt {

namespace {

const QString kNotFinite = QStringLiteral("–");

// Whole numbers that fit a 64-bit integer; none otherwise.
std::optional<qint64> roundedWholeValue(double value)
{
    const double r = std::round(value); // halves away from zero
    // Casting a double outside the qint64 range is undefined, so the bound stays just under 2^63
    // (about 9.22e18). Finite values beyond it show the dash too.
    if (!std::isfinite(r) || std::abs(r) >= 9.2e18)
        return std::nullopt;
    return qint64(r);
}

} // namespace

QString wholeNumberValueText(double value)
{
    const auto r = roundedWholeValue(value);
    return r ? QString::number(*r) : kNotFinite;
}

QString percentValueText(double value)
{
    // Scaling comes before the range check, so 1e17 is refused here although wholeNumberValueText
    // would print it.
    const auto r = roundedWholeValue(value * 100);
    return r ? QString::number(*r) + QLatin1Char('%') : kNotFinite;
}

QString materialValueText(double value)
{
    switch (textBackgroundMaterialFromSliderValue(std::isfinite(value) ? value : 0)) {
    case TextBackgroundMaterial::none: return QStringLiteral("None");
    case TextBackgroundMaterial::ultraThin: return QStringLiteral("Ultra Thin");
    case TextBackgroundMaterial::thin: return QStringLiteral("Thin");
    case TextBackgroundMaterial::regular: return QStringLiteral("Regular");
    case TextBackgroundMaterial::thick: return QStringLiteral("Thick");
    case TextBackgroundMaterial::ultraThick: return QStringLiteral("Ultra Thick");
    }
    // Reached only by an enum value outside the named cases.
    return QStringLiteral("None");
}

InspectorValueFormatter formatValueText(const char* format)
{
    // The closure keeps the pointer, not a copy of the text, so the format must outlive the
    // formatter; a string literal does.
    return [format](double value) { return QString::asprintf(format, value); };
}

} // namespace frambolt
