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

// "m:ss.hh" of the time taken to the nearest hundredth (halves away from zero), as the
// players' transports and the timing rows show it: 65.5 → "1:05.50", 3725.25 → "62:05.25"
// (minutes are not limited to 59), 59.996 → "1:00.00"; a negative time or one that is not
// a number counts as 0.
QString roundedClockTime(double seconds);

// How long something has run: "m:ss" under an hour (59 s → "0:59", 3599 s → "59:59"), else
// "h:mm:ss" (3600 s → "1:00:00"); whole seconds cut off; a negative time or one that is not a
// number counts as 0.
QString elapsedClockText(double seconds);

} // namespace frambolt
