/*
 * Works out the monthly cycle that contains a reference time: its start, its next reset, a key for
 * it and the date it was based on. resolve picks the best date the profile offers and hands it to
 * one of two mirrored walks, one from a known reset and one from an anchor. Both jump close with
 * stepMonths, then finish in single months against the full time. Calculations are done in UTC, so
 * a cycle does not depend on the time zone of the input.
 */
#include "cloud/ai_reset_schedule.h"

#include "core/json.h"

#include <QDate>
#include <QTime>

#include <cstdint>

namespace frambolt {

namespace {

// Month steps follow the calendar one month at a time: the day of the month and the time
// stay, a day missing from the target month becomes its last day, and every step starts
// from the previous result, so a day lost to a short month is never regained. Once the day
// is 28 or less no month clamps it again, so the remaining steps can be taken in one
// addition with the same result; that keeps far-away dates from costing one step per month.
// An invalid calendar result stops the walk with the value reached so far.
QDateTime stepMonths(QDateTime date, std::int64_t steps)
{
    const int direction = steps > 0 ? 1 : -1;
    // Three steps from 31 January 2023 go to 28 February here and then by two months to 28 April;
    // adding three months at once would give 30 April. The loop ends at the latest at the first
    // February of a non-leap year.
    while (steps != 0 && date.date().day() > 28) {
        const QDateTime next = date.addMonths(direction);
        if (!next.isValid())
            return date;
        date = next;
        steps -= direction;
    }
    if (steps == 0)
        return date;
    // addMonths takes an int, so a count that does not fit ends the walk at the date reached so
    // far.
    if (steps > INT32_MAX || steps < INT32_MIN)
        return date;
    const QDateTime next = date.addMonths(static_cast<int>(steps));
    return next.isValid() ? next : date;
}

// Calendar months from a to b (positive when b is in a later month).
std::int64_t monthsBetween(const QDateTime& a, const QDateTime& b)
{
    const QDate da = a.date();
    const QDate db = b.date();
    return (static_cast<std::int64_t>(db.year()) - da.year()) * 12 + (db.month() - da.month());
}

// Built from the cycle's start, so the key changes when a new cycle begins.
QString billingKey(const QDateTime& start)
{
    return QStringLiteral("billing:") + internetDateString(start);
}

} // namespace

QString resetScheduleSourceValue(FramboltAIResetScheduleSource source)
{
    switch (source) {
    case FramboltAIResetScheduleSource::subscriptionDate:
        return QStringLiteral("subscription_date");
    case FramboltAIResetScheduleSource::accountDate: return QStringLiteral("account_date");
    case FramboltAIResetScheduleSource::calendarMonth: return QStringLiteral("calendar_month");
    }
    return QStringLiteral("calendar_month");
}

std::optional<FramboltAIResetScheduleSource> parseResetScheduleSource(const QString& value)
{
    // Compares against resetScheduleSourceValue, so the spellings live in one place; a new source
    // must also be added to this list to be parsed. The match is exact, including case.
    for (auto source : {FramboltAIResetScheduleSource::subscriptionDate,
                        FramboltAIResetScheduleSource::accountDate,
                        FramboltAIResetScheduleSource::calendarMonth}) {
        if (resetScheduleSourceValue(source) == value)
            return source;
    }
    return std::nullopt;
}

FramboltAIResetSchedule
FramboltAIResetSchedule::resolve(const std::optional<FramboltUserProfile>& profile,
                                 const QDateTime& referenceDate)
{
    using Source = FramboltAIResetScheduleSource;
    if (!profile)
        return currentMonthSchedule(referenceDate);
    // The order is the priority: a renewal date, then a subscription anchor, then the last
    // subscription update for plans other than "free", then the account's creation. Without any of
    // them the calendar month applies.
    if (profile->subscriptionRenewalDate)
        return scheduleFromNextResetDate(*profile->subscriptionRenewalDate, referenceDate,
                                         Source::subscriptionDate);
    if (profile->subscriptionAnchorDate)
        return scheduleFromAnchorDate(*profile->subscriptionAnchorDate, referenceDate,
                                      Source::subscriptionDate);
    if (profile->normalizedSubscriptionPlan() != QLatin1String("free") &&
        profile->subscriptionUpdatedAt)
        return scheduleFromAnchorDate(*profile->subscriptionUpdatedAt, referenceDate,
                                      Source::subscriptionDate);
    if (profile->accountCreatedAt)
        return scheduleFromAnchorDate(*profile->accountCreatedAt, referenceDate,
                                      Source::accountDate);
    return currentMonthSchedule(referenceDate);
}

FramboltAIResetSchedule
FramboltAIResetSchedule::currentMonthSchedule(const QDateTime& referenceDate)
{
    // 1 March 2024, 01:00 at UTC+2 is still 29 February in UTC, so it belongs to
    // "monthly:2024-02".
    const QDateTime reference = referenceDate.toUTC();
    const QDate day = reference.date();
    const int year = day.isValid() ? day.year() : 1970;
    const int month = day.isValid() ? day.month() : 1;

    FramboltAIResetSchedule result;
    const QDateTime start(QDate(year, month, 1), QTime(0, 0), Qt::UTC);
    result.cycleStartDate = start.isValid() ? start : reference;
    const QDateTime next = result.cycleStartDate.addMonths(1);
    result.nextResetDate = next.isValid() ? next : reference;
    result.cycleKey = QString::asprintf("monthly:%04d-%02d", year, month);
    result.source = FramboltAIResetScheduleSource::calendarMonth;
    return result;
}

FramboltAIResetSchedule
FramboltAIResetSchedule::scheduleFromNextResetDate(const QDateTime& nextResetDate,
                                                   const QDateTime& referenceDate,
                                                   FramboltAIResetScheduleSource source)
{
    const QDateTime reference = referenceDate.toUTC();
    QDateTime next = nextResetDate.toUTC();

    // For a reset on 15 January and a reference of 20 June the gap is 5, so this jumps 4 months to
    // 15 May; the loop below goes on to 15 July.
    if (const auto gap = monthsBetween(next, reference); gap > 1)
        next = stepMonths(next, gap - 1);
    // A reset exactly at the reference counts as past, so the next one lies strictly later.
    while (next <= reference) {
        const QDateTime later = next.addMonths(1);
        if (!later.isValid())
            break;
        next = later;
    }
    if (const auto gap = monthsBetween(reference, next); gap > 1)
        next = stepMonths(next, -(gap - 1));
    // Handles a date too far ahead: it steps back while the earlier reset would still be after the
    // reference, leaving the first reset that follows it.
    while (true) {
        const QDateTime earlier = next.addMonths(-1);
        if (!earlier.isValid() || earlier <= reference)
            break;
        next = earlier;
    }

    FramboltAIResetSchedule result;
    result.nextResetDate = next;
    const QDateTime start = next.addMonths(-1);
    result.cycleStartDate = start.isValid() ? start : next;
    result.cycleKey = billingKey(result.cycleStartDate);
    result.source = source;
    return result;
}

FramboltAIResetSchedule
FramboltAIResetSchedule::scheduleFromAnchorDate(const QDateTime& anchorDate,
                                                const QDateTime& referenceDate,
                                                FramboltAIResetScheduleSource source)
{
    const QDateTime reference = referenceDate.toUTC();
    QDateTime start = anchorDate.toUTC();

    // An anchor may lie after the reference; this and the loop below bring it back to a start at
    // or before it.
    if (const auto gap = monthsBetween(reference, start); gap > 1)
        start = stepMonths(start, -(gap - 1));
    while (start > reference) {
        const QDateTime earlier = start.addMonths(-1);
        if (!earlier.isValid())
            break;
        start = earlier;
    }
    // For an anchor on 10 January and a reference of 5 June this jumps 4 months to 10 May. The
    // loop stops there, since 10 June is still ahead, and the cycle runs from 10 May to 10 June.
    if (const auto gap = monthsBetween(start, reference); gap > 1)
        start = stepMonths(start, gap - 1);
    while (true) {
        const QDateTime later = start.addMonths(1);
        // A reference exactly on a boundary belongs to the new cycle, matching the `<=` in
        // scheduleFromNextResetDate.
        if (!later.isValid() || later > reference)
            break;
        start = later;
    }

    FramboltAIResetSchedule result;
    result.cycleStartDate = start;
    const QDateTime next = start.addMonths(1);
    result.nextResetDate = next.isValid() ? next : start;
    result.cycleKey = billingKey(start);
    result.source = source;
    return result;
}

} // namespace frambolt
