/*
 * Walks a table of units from years down to seconds and phrases the first one that fits at least
 * once into the distance between the two moments.
 */
#include "core/relative_date_text.h"

#include <array>
#include <cstdlib>

namespace frambolt {

QString abbreviatedRelativeDateText(const QDateTime& date, const QDateTime& now)
{
    struct Unit {
        long long seconds;
        const char* singular;
        const char* plural;
    };
    // The first unit with a non-zero count wins, so the order must stay largest to smallest.
    static constexpr std::array<Unit, 7> units{{
        {365LL * 86400, "yr.", "yr."},
        {30LL * 86400, "mo.", "mo."},
        {7LL * 86400, "wk.", "wk."},
        {86400, "day", "days"},
        {3600, "hr.", "hr."},
        {60, "min.", "min."},
        {1, "sec.", "sec."},
    }};
    const long long delta = now.secsTo(date);
    const long long distance = std::llabs(delta);
    for (const Unit& unit : units) {
        // Thirteen days are 1123200 s: 0 months, then 1 week.
        const long long count = distance / unit.seconds;
        if (count == 0)
            continue;
        const QString amount = QStringLiteral("%1 %2").arg(count).arg(
            QString::fromLatin1(count == 1 ? unit.singular : unit.plural));
        return delta > 0 ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
    }
    return QStringLiteral("now");
}

} // namespace frambolt
