#pragma once

// Times as the inspector's rows show them.
//
// Thread contract: pure functions.

#include <QString>

namespace frambolt {

// "m:ss.hh": whole minutes, the remaining whole seconds and the hundredths of a second, each
// cut off rather than rounded (2 s → "0:02.00", 61.239 → "1:01.23"); a negative time or one
// that is not a number counts as 0.
QString formattedTime(double seconds);

} // namespace frambolt
