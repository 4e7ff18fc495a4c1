// The short relative phrase of a moment.

#include "core/relative_date_text.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The distance is cut down to its largest whole unit, not rounded: 5 h 59 min reads as 5 hours,
// and 95 days as 3 months.
TEST(RelativeDateText, LargestWholeUnitBeforeOrAfterNow)
{
    // A fixed moment in UTC keeps the clock and local daylight saving out of the expected texts.
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    const struct {
        qint64 seconds;
        const char* text;
    } table[] = {
        {6 * 86400 + 3600, "in 6 days"},
        {-2 * 86400 - 60, "2 days ago"},
        {86400, "in 1 day"},
        {5 * 3600 + 59 * 60, "in 5 hr."},
        {-60, "1 min. ago"},
        {30, "in 30 sec."},
        {14 * 86400, "in 2 wk."},
        {-95 * 86400, "3 mo. ago"},
        {400 * 86400, "in 1 yr."},
        {0, "now"},
    };
    for (const auto& row : table)
        EXPECT_EQ(abbreviatedRelativeDateText(now.addSecs(row.seconds), now), row.text)
            << row.seconds;
}

} // namespace
} // namespace frambolt
