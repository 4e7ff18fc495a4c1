#pragma once

// A short English phrase for how far a moment lies from now, in the largest whole unit:
// "in 6 days", "2 days ago", "in 5 hr.", "30 sec. ago", "in 2 wk.", "in 3 mo.", "in 1 yr.".
// Units are truncated (6 days and 23 hours is "in 6 days"); months count 30 days and years
// 365. A moment within the same second is "now".
//
// Thread contract: pure function, callable from any thread.

#include <QDateTime>
#include <QString>

namespace frambolt {

QString abbreviatedRelativeDateText(const QDateTime& date, const QDateTime& now);

} // namespace frambolt
