#include "cloud/ai_reset_schedule.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <ctime>

namespace frambolt {
namespace {

QDateTime at(const char* text)
{
    return *parseInternetDate(QString::fromLatin1(text));
}

QString iso(const QDateTime& date)
{
    return internetDateString(date);
}

struct Case {
    const char* name;
    std::optional<FramboltUserProfile> profile;
    const char* reference;
    const char* start;
    const char* next;
    const char* key;
    FramboltAIResetScheduleSource source;
};

std::vector<Case> scheduleCases()
{
    using S = FramboltAIResetScheduleSource;
    FramboltUserProfile anchor31;
    anchor31.subscriptionAnchorDate = at("2025-01-31T10:00:00Z");
    FramboltUserProfile futureAnchor;
    futureAnchor.subscriptionAnchorDate = at("2025-06-10T08:00:00Z");
    FramboltUserProfile renewal;
    renewal.subscriptionRenewalDate = at("2025-06-10T08:00:00Z");
    FramboltUserProfile renewalNow;
    renewalNow.subscriptionRenewalDate = at("2025-03-15T00:00:00Z");
    FramboltUserProfile freeWithDates;
    freeWithDates.subscriptionUpdatedAt = at("2024-11-05T12:00:00Z");
    freeWithDates.accountCreatedAt = at("2023-07-20T09:30:00Z");
    FramboltUserProfile proWithDates = freeWithDates;
    proWithDates.subscriptionPlan = "pro";
    FramboltUserProfile freeWithAnchor;
    freeWithAnchor.subscriptionAnchorDate = at("2025-02-03T00:00:00Z");
    FramboltUserProfile fractional;
    fractional.accountCreatedAt = at("2024-01-05T06:07:08.900Z");
    FramboltUserProfile farAway;
    farAway.accountCreatedAt = at("0100-01-31T00:00:00Z");

    return {
        {"no profile", std::nullopt, "2025-03-15T12:00:00Z", "2025-03-01T00:00:00Z",
         "2025-04-01T00:00:00Z", "monthly:2025-03", S::calendarMonth},
        {"year end", std::nullopt, "2024-12-31T23:59:59Z", "2024-12-01T00:00:00Z",
         "2025-01-01T00:00:00Z", "monthly:2024-12", S::calendarMonth},
        {"April east of Greenwich, still March in UTC", std::nullopt, "2025-04-01T03:00:00+05:00",
         "2025-03-01T00:00:00Z", "2025-04-01T00:00:00Z", "monthly:2025-03", S::calendarMonth},
        {"profile without dates", FramboltUserProfile{}, "2025-03-15T12:00:00Z",
         "2025-03-01T00:00:00Z", "2025-04-01T00:00:00Z", "monthly:2025-03", S::calendarMonth},
        {"anchor on the 31st", anchor31, "2025-03-15T00:00:00Z", "2025-02-28T10:00:00Z",
         "2025-03-28T10:00:00Z", "billing:2025-02-28T10:00:00Z", S::subscriptionDate},
        {"anchor in the future", futureAnchor, "2025-03-15T00:00:00Z", "2025-03-10T08:00:00Z",
         "2025-04-10T08:00:00Z", "billing:2025-03-10T08:00:00Z", S::subscriptionDate},
        {"renewal in the future", renewal, "2025-03-15T00:00:00Z", "2025-03-10T08:00:00Z",
         "2025-04-10T08:00:00Z", "billing:2025-03-10T08:00:00Z", S::subscriptionDate},
        {"renewal at the reference moment", renewalNow, "2025-03-15T00:00:00Z",
         "2025-03-15T00:00:00Z", "2025-04-15T00:00:00Z", "billing:2025-03-15T00:00:00Z",
         S::subscriptionDate},
        {"free plan uses the creation date", freeWithDates, "2025-03-15T00:00:00Z",
         "2025-02-20T09:30:00Z", "2025-03-20T09:30:00Z", "billing:2025-02-20T09:30:00Z",
         S::accountDate},
        {"paid plan uses the plan change", proWithDates, "2025-03-15T00:00:00Z",
         "2025-03-05T12:00:00Z", "2025-04-05T12:00:00Z", "billing:2025-03-05T12:00:00Z",
         S::subscriptionDate},
        {"free plan with an anchor", freeWithAnchor, "2025-03-15T00:00:00Z", "2025-03-03T00:00:00Z",
         "2025-04-03T00:00:00Z", "billing:2025-03-03T00:00:00Z", S::subscriptionDate},
        {"fractions stay out of the key", fractional, "2025-03-15T00:00:00Z",
         "2025-03-05T06:07:08Z", "2025-04-05T06:07:08Z", "billing:2025-03-05T06:07:08Z",
         S::accountDate},
        // Walking month by month from the 31st: February clamps to the 28th for good.
        {"anchor many centuries back", farAway, "2025-03-15T00:00:00Z", "2025-02-28T00:00:00Z",
         "2025-03-28T00:00:00Z", "billing:2025-02-28T00:00:00Z", S::accountDate},
    };
}

void checkTable()
{
    for (const Case& c : scheduleCases()) {
        SCOPED_TRACE(c.name);
        const auto s = FramboltAIResetSchedule::resolve(c.profile, at(c.reference));
        EXPECT_EQ(iso(s.cycleStartDate), c.start);
        EXPECT_EQ(iso(s.nextResetDate), c.next);
        EXPECT_EQ(s.cycleKey, c.key);
        EXPECT_EQ(s.source, c.source);
    }
}

TEST(AIResetSchedule, Table)
{
    checkTable();
}

TEST(AIResetSchedule, SameResultsInFarAwayTimeZones)
{
    const QByteArray saved = qgetenv("TZ");
    for (const char* zone : {"Pacific/Kiritimati", "America/Adak"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        tzset();
        checkTable();
    }
    if (saved.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

TEST(AIResetSchedule, StepsKeepTheClampedDay)
{
    // Month by month from Jan 31: Feb 28, then the 28th in every later month.
    const auto s = FramboltAIResetSchedule::scheduleFromAnchorDate(
        at("2025-01-31T00:00:00Z"), at("2025-08-30T00:00:00Z"),
        FramboltAIResetScheduleSource::subscriptionDate);
    EXPECT_EQ(iso(s.cycleStartDate), "2025-08-28T00:00:00Z");
    EXPECT_EQ(iso(s.nextResetDate), "2025-09-28T00:00:00Z");

    EXPECT_EQ(parseResetScheduleSource("account_date"), FramboltAIResetScheduleSource::accountDate);
    EXPECT_FALSE(parseResetScheduleSource("Account_date"));
    EXPECT_EQ(resetScheduleSourceValue(FramboltAIResetScheduleSource::calendarMonth),
              "calendar_month");
}

} // namespace
} // namespace frambolt
