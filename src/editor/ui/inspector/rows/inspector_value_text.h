#pragma once

// The value texts of the inspector's slider rows. A value that is not finite shows as "–"
// (the material form as "None").
//
// Thread contract: pure functions.

#include <QString>

#include <functional>

namespace frambolt {

using InspectorValueFormatter = std::function<QString(double)>;

// Rounded to the nearest whole number, halves away from zero: 0.5 → "1", −0.5 → "-1".
QString wholeNumberValueText(double value);
// The value times 100, rounded as above, with "%": 0.004 → "0%", 0.005 → "1%".
QString percentValueText(double value);
// The backdrop material a slider value stands for: 2.4 → "Thin", 5.6 → "Ultra Thick",
// −3 → "None".
QString materialValueText(double value);
// A printf-style format with one floating-point conversion ("%.2fs": 1.5 → "1.50s").
InspectorValueFormatter formatValueText(const char* format);

} // namespace frambolt
