// The usage document's lenient readers, the summary and log entries read from it, and the
// cycle decisions made on one snapshot.

#include "cloud/ai_usage_cycle.h"
#include "cloud/ai_usage_document.h"
#include "cloud/ai_usage_log_entry.h"
#include "cloud/ai_usage_pending_reports.h"
#include "cloud/ai_usage_summary.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

namespace dv = docvalue;
using namespace aiusage;

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

TEST(AIUsageReaders, IntegersFromNumbersAndStrictTexts)
{
    const std::vector<std::pair<dv::Value, std::int64_t>> cases{
        {dv::text(QStringLiteral(" 42 ")), 42},
        {dv::text(QStringLiteral("\n-7\t")), -7},
        {dv::text(QStringLiteral("+5")), 5},
        {dv::text(QStringLiteral("1e3")), 0},
        {dv::text(QStringLiteral("")), 0},
        {dv::text(QStringLiteral("4a")), 0},
        {dv::text(QStringLiteral("-")), 0},
        {dv::text(QStringLiteral("99999999999999999999")), 0},
        {dv::text(QStringLiteral("-9223372036854775808")), INT64_MIN},
        {dv::integer(1234), 1234},
        {dv::number(-2.9), -2},
        {dv::number(1e300), 0},
        {dv::boolean(true), 1},
        {dv::null(), 0},
        {dv::Value(), 0},
        {dv::map({{"a", dv::integer(1)}}), 0},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(toInt(value), expected) << value.dump();
}

TEST(AIUsageReaders, TextsAndDates)
{
    EXPECT_EQ(stringValue(dv::text(QStringLiteral("  chat \n"))), QStringLiteral("chat"));
    EXPECT_FALSE(stringValue(dv::text(QStringLiteral("   "))));
    EXPECT_FALSE(stringValue(dv::integer(3)));
    EXPECT_FALSE(stringValue(dv::null()));

    const std::vector<std::pair<dv::Value, std::optional<QDateTime>>> dates{
        {dv::integer(1'700'000'000'000), QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)},
        {dv::integer(1'700'000'000), QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)},
        {dv::number(1'700'000'000.5), QDateTime::fromMSecsSinceEpoch(1'700'000'000'500, Qt::UTC)},
        {dv::integer(0), std::nullopt},
        {dv::integer(-5), std::nullopt},
        {dv::text(QStringLiteral(" 2025-06-01T00:00:00Z ")), utc("2025-06-01T00:00:00Z")},
        {dv::text(QStringLiteral("2025-06-01T00:00:00.250Z")),
         utc("2025-06-01T00:00:00Z").addMSecs(250)},
        {dv::text(QStringLiteral("2025-06-01")), std::nullopt},
        {dv::text(QStringLiteral("")), std::nullopt},
        {dv::timestamp(utc("2024-02-29T12:00:00Z")), utc("2024-02-29T12:00:00Z")},
        {dv::boolean(true), std::nullopt},
    };
    for (const auto& [value, expected] : dates)
        EXPECT_EQ(dateValue(value), expected) << value.dump();
}

TEST(AIUsageReaders, TotalCountsOnlyTheSevenBuckets)
{
    EXPECT_EQ(totalTokenUsage(dv::Fields::object()), 0);
    EXPECT_EQ(totalTokenUsage({{"aiTokens", dv::integer(500)}}), 0);
    const dv::Fields data{{"aiTokens", dv::map({{"chat", dv::integer(100)},
                                                {"transcribe", dv::text(QStringLiteral(" 42 "))},
                                                {"videoGeneration", dv::number(8.9)},
                                                {"storage", dv::integer(1'000'000)}})}};
    EXPECT_EQ(totalTokenUsage(data), 150);

    const auto pro = FramboltUserProfile{.subscriptionPlan = QStringLiteral(" Pro_Plus ")};
    EXPECT_EQ(FramboltAIUsageSummary::fromUsageData(data, pro),
              (FramboltAIUsageSummary{150, 2'000'000}));
    EXPECT_EQ(FramboltAIUsageSummary::fromUsageData(std::nullopt, std::nullopt),
              (FramboltAIUsageSummary{0, 50'000}));
    EXPECT_EQ(FramboltAIUsageSummary::tokenLimitFor(
                  FramboltUserProfile{.subscriptionPlan = QStringLiteral("enterprise")}),
              50'000);
    EXPECT_EQ(FramboltAIUsageSummary::tokenLimitFor(
                  FramboltUserProfile{.subscriptionPlan = QStringLiteral("pro")}),
              1'000'000);
}

TEST(AIUsageLogEntry, ReadsEventsOfAnyWriterLeniently)
{
    const dv::Fields event{
        {"kind", dv::text(QStringLiteral("  monthly_reset\n"))},
        {"bucket", dv::text(QStringLiteral("imageGeneration"))},
        {"bucketLabel", dv::text(QStringLiteral(""))},
        {"tokenCount", dv::text(QStringLiteral("12"))},
        {"totalTokensBefore", dv::integer(30)},
        {"totalTokensAfter", dv::number(42.0)},
        {"cycleStartedAt", dv::text(QStringLiteral("2025-06-01T00:00:00Z"))},
        {"provider", dv::text(QStringLiteral("other"))},
        {"recordedAt", dv::text(QStringLiteral("2025-06-03T10:00:00Z"))},
    };
    const FramboltAIUsageLogEntry entry =
        FramboltAIUsageLogEntry::fromEvent(event, QStringLiteral("ev1"));
    EXPECT_EQ(entry.id, QStringLiteral("ev1"));
    EXPECT_EQ(entry.kind, FramboltAIUsageLogKind::monthlyReset);
    EXPECT_EQ(entry.resolvedBucketLabel(), QStringLiteral("Image generation"));
    EXPECT_EQ(entry.tokenCount, 12);
    EXPECT_EQ(entry.totalTokensAfter, 42);
    EXPECT_EQ(entry.cycleStartedAt, utc("2025-06-01T00:00:00Z"));
    EXPECT_FALSE(entry.cycleNextResetAt);
    EXPECT_EQ(entry.provider, QStringLiteral("other"));
    // No server time yet: the client's time of recording.
    EXPECT_EQ(entry.createdAt, utc("2025-06-03T10:00:00Z"));

    const FramboltAIUsageLogEntry bare =
        FramboltAIUsageLogEntry::fromEvent({{"kind", dv::text(QStringLiteral("upload"))},
                                            {"bucket", dv::text(QStringLiteral("storage"))}},
                                           QStringLiteral("ev2"));
    EXPECT_EQ(bare.kind, FramboltAIUsageLogKind::unknown);
    EXPECT_EQ(bare.resolvedBucketLabel(), QStringLiteral("AI usage"));
    EXPECT_EQ(bare.createdAt, FramboltAIUsageLogEntry::distantPast());
    EXPECT_EQ(bare.createdAt.date().year(), 1);
}

TEST(AIUsageCycle, KeysAndTheirNextReset)
{
    EXPECT_TRUE(usageCycleKeysMatch(QStringLiteral("billing:2025-05-10T12:00:00.000Z"),
                                    QStringLiteral("billing:2025-05-10T12:00:00Z")));
    EXPECT_FALSE(usageCycleKeysMatch(QStringLiteral("billing:2025-05-10T12:00:01Z"),
                                     QStringLiteral("billing:2025-05-10T12:00:00Z")));
    EXPECT_FALSE(usageCycleKeysMatch(QString(), QString()));
    EXPECT_FALSE(usageCycleKeysMatch(std::nullopt, QStringLiteral("monthly:2025-05")));
    EXPECT_FALSE(usageCycleKeysMatch(QStringLiteral("monthly:2025-05"),
                                     QStringLiteral("billing:2025-05-01T00:00:00Z")));

    EXPECT_EQ(nextResetDate(QStringLiteral("monthly:2025-05")), utc("2025-06-01T00:00:00Z"));
    EXPECT_EQ(nextResetDate(QStringLiteral("monthly:2025-12")), utc("2026-01-01T00:00:00Z"));
    EXPECT_FALSE(nextResetDate(QStringLiteral("monthly:2025-05-03")));
    EXPECT_FALSE(nextResetDate(QStringLiteral("monthly:2025-13")));
    EXPECT_EQ(nextResetDate(QStringLiteral("billing:2025-01-31T08:00:00Z")),
              utc("2025-02-28T08:00:00Z"));
    EXPECT_FALSE(nextResetDate(QStringLiteral("weekly:2025-05")));

    // An unreadable stored next reset falls back to the key.
    EXPECT_EQ(
        storedCycleNextResetDate({{"usageCycleNextResetAt", dv::text(QStringLiteral("soon"))}},
                                 QStringLiteral("monthly:2025-05")),
        utc("2025-06-01T00:00:00Z"));
}

TEST(AIUsageCycle, DecisionsOnOneSnapshot)
{
    using Action = CycleDecision::Action;
    const FramboltUserProfile noDates;
    const QDateTime june3 = utc("2025-06-03T09:00:00Z");
    const dv::Fields tokens{{"aiTokens", dv::map({{"chat", dv::integer(900)}})}};
    const auto with = [&](dv::Fields extra) {
        dv::Fields data = tokens;
        data.update(extra);
        return data;
    };
    struct Case {
        const char* name;
        bool exists;
        dv::Fields data;
        Action action;
        std::optional<QString> eventKind;
    };
    const std::vector<Case> cases{
        {"current", true,
         with({{"usageCycleKey", dv::text(QStringLiteral("monthly:2025-06"))},
               {"usageCycleVersion", dv::integer(2)}}),
         Action::current, std::nullopt},
        {"old version", true,
         with({{"usageCycleKey", dv::text(QStringLiteral("monthly:2025-06"))},
               {"usageCycleVersion", dv::integer(1)}}),
         Action::refreshMetadata, std::nullopt},
        {"plan review", true,
         with({{"usageCycleKey", dv::text(QStringLiteral("monthly:2025-06"))},
               {"usageCycleVersion", dv::integer(2)},
               {"usageCycleNeedsPlanReview", dv::boolean(true)}}),
         Action::refreshMetadata, std::nullopt},
        {"no key", true, tokens, Action::migrate, std::nullopt},
        {"empty key", true, with({{"usageCycleKey", dv::text(QString())}}), Action::migrate,
         std::nullopt},
        {"ended", true, with({{"usageCycleKey", dv::text(QStringLiteral("monthly:2025-05"))}}),
         Action::reset, QStringLiteral("monthly_reset")},
        {"key without a date", true,
         with({{"usageCycleKey", dv::text(QStringLiteral("monthly:2025-05-01"))}}), Action::migrate,
         QStringLiteral("cycle_migration")},
        {"missing document", false, dv::Fields::object(), Action::missingDocument, std::nullopt},
    };
    for (const Case& c : cases) {
        const CycleDecision decision = decideUsageCycle(c.exists, c.data, noDates, june3);
        EXPECT_EQ(decision.action, c.action) << c.name;
        EXPECT_EQ(decision.event ? std::optional(decision.event->kind) : std::nullopt, c.eventKind)
            << c.name;
    }

    const CycleDecision reset = decideUsageCycle(true, cases[5].data, noDates, june3);
    EXPECT_EQ(reset.event->totalTokensBefore, 900);
    EXPECT_EQ(reset.event->previousCycleKey, QStringLiteral("monthly:2025-05"));
    EXPECT_EQ(reset.update["aiTokens"], dv::map({{"chat", dv::integer(0)},
                                                 {"metadata", dv::integer(0)},
                                                 {"notes", dv::integer(0)},
                                                 {"transcribe", dv::integer(0)},
                                                 {"audioCleanup", dv::integer(0)},
                                                 {"imageGeneration", dv::integer(0)},
                                                 {"videoGeneration", dv::integer(0)}}));
    EXPECT_EQ(reset.update["usageCycleResetAt"], dv::text(QStringLiteral("2025-06-03T09:00:00Z")));

    // A metadata refresh keeps an initialisation time that is already there.
    const CycleDecision refresh = decideUsageCycle(
        true,
        with({{"usageCycleKey", dv::text(QStringLiteral("monthly:2025-06"))},
              {"usageCycleInitializedAt", dv::text(QStringLiteral("2025-06-01T00:00:00Z"))}}),
        noDates, june3);
    EXPECT_FALSE(refresh.update.contains("usageCycleInitializedAt"));
    EXPECT_EQ(refresh.update["usageCycleVersion"], dv::integer(2));
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

TEST(AIUsagePendingReports, KeepsValidReportsAndDropsTheOldestWhenFull)
{
    const QByteArray file = R"({"version": 1, "reports": [
        {"requestID": "a/b", "userID": "u", "bucket": "chat", "tokenCount": 5},
        {"requestID": "r1", "userID": "", "bucket": "chat", "tokenCount": 5},
        {"requestID": "r2", "userID": "u", "bucket": "chat", "tokenCount": 0},
        {"requestID": "r3", "userID": "u", "bucket": "chat", "tokenCount": 1.5},
        {"requestID": "r4", "userID": "u", "bucket": "a.b", "tokenCount": 5},
        {"requestID": "r5", "userID": "u", "bucket": "chat", "tokenCount": 5},
        {"requestID": "r5", "userID": "u", "bucket": "notes", "tokenCount": 9},
        7]})";
    EXPECT_EQ(decodePendingUsageReports(file),
              (std::vector<AIUsageReport>{{"r5", "u", "chat", 5}}));
    EXPECT_TRUE(decodePendingUsageReports("{\"reports\": [").empty());

    AIUsagePendingReports pending{QString()};
    for (int i = 0; i < int(AIUsagePendingReports::capacity); ++i)
        EXPECT_FALSE(pending.add({QStringLiteral("r%1").arg(i), "u", "chat", 1}));
    const auto dropped = pending.add({QStringLiteral("last"), "u", "chat", 1});
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->requestID, QStringLiteral("r0"));
    EXPECT_EQ(pending.reports().size(), AIUsagePendingReports::capacity);
    EXPECT_EQ(pending.reports().back().requestID, QStringLiteral("last"));
    pending.remove(QStringLiteral("r1"));
    EXPECT_EQ(pending.reports().front().requestID, QStringLiteral("r2"));
}

} // namespace
} // namespace frambolt
