// The usage service against tests/support/fake_document_server, which answers the document
// database's REST requests (the database has no emulator that runs offline here). The
// service's clock is set per test; the server's own clock stamps "createdAt".

#include "cloud/ai_usage_service.h"

#include "cloud/ai_usage_document.h"
#include "cloud_test_support.h"
#include "support/event_loop_waits.h"
#include "support/fake_document_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace frambolt {
namespace {

namespace dv = docvalue;
using test::Await;
using test::FakeDocumentServer;
using test::waitUntil;

// Parses ISO 8601 text into a UTC time. The text needs its trailing Z: Qt reads ISO text without a
// zone as local time, and the expected strings below would then depend on the machine's time zone.
QDateTime usageTime(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// Each test gets its own server, client and service. Member order matters: documents keeps using
// http, and service holds a pointer to documents and a lambda over clock, so service is declared
// last and destroyed first.
class AIUsageServiceTest : public ::testing::Test {
protected:
    FakeDocumentServer server;
    HttpClient http;
    DocumentClient documents{http, "demo-frambolt", server.host()};
    QDateTime clock = usageTime("2025-06-03T09:00:00Z");
    // The lambda returns the member's value at the moment of the call, so a test can assign clock
    // after construction and the next operation sees the new time.
    FramboltAIUsageService service{&documents, [this] { return clock; }};
    const FramboltUserProfile noDates;

    // The distinct event documents that commits wrote to (a retried write names its own again).
    std::set<std::string> eventPaths(const std::string& user = "u1") const
    {
        // Commits are searched rather than the store, so an event under an unexpected id is still
        // found. The user is part of the search text: with "u1", a write to another user's events
        // does not match.
        std::set<std::string> paths;
        for (const auto& commit : server.commits())
            for (const auto& write : commit)
                if (write["update"]["name"].get<std::string>().find(
                        "/Usage/" + user + "/events/") != std::string::npos)
                    paths.insert(write["update"]["name"].get<std::string>());
        return paths;
    }
    // Events stored under Usage/u1, by kind.
    std::vector<nlohmann::json> storedEvents(const std::string& kind) const
    {
        std::vector<nlohmann::json> found;
        for (const auto& path : eventPaths()) {
            // A commit carries the full resource name, while server.fields takes a path that
            // begins at the collection. Only the last segment is carried over: a name ending in
            // "/Usage/u1/events/req1" gives "req1".
            const auto id = path.substr(path.rfind('/') + 1);
            // An event counts only if the server holds the document now, so a path that appears in
            // a commit without a stored document is skipped.
            if (auto fields = server.fields("Usage/u1/events/" + id);
                fields && (*fields)["kind"] == dv::text(QString::fromStdString(kind)))
                found.push_back(*fields);
        }
        return found;
    }
    // Reads Usage/u1 first and hands that snapshot to the service, because the cycle check decides
    // from a snapshot its caller already has. Both steps are waited for, so tests can look at the
    // server straight afterwards.
    std::expected<DocumentSnapshot, DocumentError> check(const FramboltUserProfile& profile)
    {
        Await<std::expected<DocumentSnapshot, DocumentError>> read;
        documents.get(QStringLiteral("Usage/u1"), read.callback());
        Await<std::expected<DocumentSnapshot, DocumentError>> checked;
        service.ensureUsageCycleIsCurrent(QStringLiteral("u1"), *read.wait(), profile,
                                          checked.callback());
        return checked.wait();
    }
    // Waits for the recording to finish. The profile is optional because "no profile"
    // (std::nullopt) and "a profile without dates" (noDates) are different inputs: the first sends
    // nothing, the second records against the calendar month.
    std::expected<void, DocumentError> record(const AIUsageReport& report,
                                              const std::optional<FramboltUserProfile>& profile)
    {
        Await<std::expected<void, DocumentError>> done;
        service.recordUsage(report, profile, done.callback());
        return done.wait();
    }
    // The default argument is evaluated on each call, so two calls make two different reports. A
    // test that checks a retry or looks up an event by name must keep the report or pass a fixed
    // id such as "req1".
    static AIUsageReport chat(std::int64_t tokens, QString id = AIUsageReport::newRequestID())
    {
        return {std::move(id), QStringLiteral("u1"), QStringLiteral("chat"), tokens};
    }
};

// The stored key names May and the clock says 3 June, so the check has to end May: counters to
// zero, new cycle metadata, and one event that tells what was there before.
TEST_F(AIUsageServiceTest, EndedMonthIsResetWithOneEvent)
{
    server.put("Usage/u1", {{"aiTokens", dv::map({{"chat", dv::integer(700)},
                                                  {"notes", dv::integer(50)},
                                                  {"legacy", dv::integer(9)}})},
                            {"usageCycleKey", dv::text(QStringLiteral("monthly:2025-05"))},
                            {"usageCycleVersion", dv::integer(2)}});
    const auto fresh = check(noDates);
    ASSERT_TRUE(fresh.has_value()) << fresh.error().message.toStdString();

    const auto stored = *server.fields("Usage/u1");
    EXPECT_EQ(aiusage::totalTokenUsage(stored), 0);
    // The whole map is replaced: a key outside the seven is gone.
    EXPECT_FALSE(dv::asMap(stored["aiTokens"])->contains("legacy"));
    EXPECT_EQ(stored["usageCycleKey"], dv::text(QStringLiteral("monthly:2025-06")));
    EXPECT_EQ(stored["usageCycleResetAt"], dv::text(QStringLiteral("2025-06-03T09:00:00Z")));
    EXPECT_EQ(stored["usageCycleInitializedAt"], dv::text(QStringLiteral("2025-06-03T09:00:00Z")));
    // The caller gets the document as it stands after the reset, so it can go on without a second
    // read. The comparison covers the whole field map, not just the counters.
    EXPECT_EQ(fresh->fields, stored);

    const auto resets = storedEvents("monthly_reset");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0]["previousCycleKey"], dv::text(QStringLiteral("monthly:2025-05")));
    // 700 for chat plus 50 for notes. The 9 under "legacy" is left out of the sum, otherwise this
    // would be 759.
    EXPECT_EQ(resets[0]["totalTokensBefore"], dv::integer(750));
    EXPECT_EQ(resets[0]["totalTokensAfter"], dv::integer(0));
    EXPECT_EQ(resets[0]["source"], dv::text(QStringLiteral("frambolt_linux")));
    // createdAt is a timestamp value stamped by the server, unlike usageCycleResetAt above, which
    // is text taken from the service's clock. The test can therefore check its type but not an
    // exact time.
    EXPECT_TRUE(dv::asTimestamp(resets[0]["createdAt"]));
    // Counts events of every kind: the reset must not log a migration as well.
    EXPECT_EQ(eventPaths().size(), 1u);
}

// Goes through the outcomes of a cycle check other than a reset, on one server. The event count is
// cumulative: put replaces the usage document but leaves the commit log alone, so a count that
// stays at 1 means the later steps added no event.
TEST_F(AIUsageServiceTest, CycleChecksWriteMetadataOrMigrateAndNeverCreate)
{
    // A subscription anchored in mid-May re-keys May's counters without a reset.
    clock = usageTime("2025-05-20T09:00:00Z");
    // The key is monthly:2025-05 and the clock is at 20 May, so these 300 tokens belong to a month
    // that has not ended. That is why they must survive the change to a billing key.
    server.put("Usage/u1", {{"aiTokens", dv::map({{"chat", dv::integer(300)}})},
                            {"usageCycleKey", dv::text(QStringLiteral("monthly:2025-05"))}});
    FramboltUserProfile subscribed;
    subscribed.subscriptionPlan = QStringLiteral("pro");
    subscribed.subscriptionAnchorDate = usageTime("2025-05-10T12:00:00Z");
    // The anchor of 10 May 12:00 lies before the clock's 20 May, so the current billing cycle
    // starts at the anchor itself and the new key carries that time.
    ASSERT_TRUE(check(subscribed).has_value());
    auto stored = *server.fields("Usage/u1");
    EXPECT_EQ(stored["usageCycleKey"], dv::text(QStringLiteral("billing:2025-05-10T12:00:00Z")));
    EXPECT_EQ(stored["usageCycleSource"], dv::text(QStringLiteral("subscription_date")));
    EXPECT_EQ(aiusage::totalTokenUsage(stored), 300);
    auto migrations = storedEvents("cycle_migration");
    ASSERT_EQ(migrations.size(), 1u);
    EXPECT_EQ(migrations[0]["operation"],
              dv::text(QStringLiteral("legacy_cycle_metadata_preserved")));
    // The total after the migration is still 300; a reset would log 0 here.
    EXPECT_EQ(migrations[0]["totalTokensAfter"], dv::integer(300));

    // The same cycle at version 1: metadata only, and the first initialisation time stays.
    server.put("Usage/u1",
               {{"aiTokens", dv::map({{"chat", dv::integer(300)}})},
                {"usageCycleKey", dv::text(QStringLiteral("billing:2025-05-10T12:00:00.000Z"))},
                {"usageCycleVersion", dv::integer(1)},
                {"usageCycleInitializedAt", dv::text(QStringLiteral("2025-01-01T00:00:00Z"))}});
    // The stored key has milliseconds (12:00:00.000Z) and the computed one has none. Both name the
    // same instant, so this counts as the same cycle: the key is rewritten in the short form, with
    // no second migration event.
    ASSERT_TRUE(check(subscribed).has_value());
    stored = *server.fields("Usage/u1");
    EXPECT_EQ(stored["usageCycleVersion"], dv::integer(2));
    EXPECT_EQ(stored["usageCycleKey"], dv::text(QStringLiteral("billing:2025-05-10T12:00:00Z")));
    EXPECT_EQ(stored["usageCycleInitializedAt"], dv::text(QStringLiteral("2025-01-01T00:00:00Z")));
    EXPECT_EQ(eventPaths().size(), 1u);

    // No key: metadata, counters kept, no event.
    server.put("Usage/u1", {{"aiTokens", dv::map({{"chat", dv::integer(5)}})}});
    // Without a key nothing says which cycle the 5 tokens belong to. They are kept and counted
    // towards the current cycle, and no event is written because no cycle has ended or changed.
    ASSERT_TRUE(check(subscribed).has_value());
    stored = *server.fields("Usage/u1");
    EXPECT_TRUE(stored.contains("usageCycleKey"));
    EXPECT_EQ(aiusage::totalTokenUsage(stored), 5);
    EXPECT_EQ(eventPaths().size(), 1u);

    // A current document is left alone; a missing one is not created.
    const auto commitsBefore = server.commits().size();
    // The step before has just brought the document up to date, so this second check finds nothing
    // to change. An unchanged commit count shows that it did not write the same values again.
    ASSERT_TRUE(check(subscribed).has_value());
    EXPECT_EQ(server.commits().size(), commitsBefore);
    Await<std::expected<DocumentSnapshot, DocumentError>> none;
    // A snapshot with a path and no fields is how a document that does not exist is passed in. The
    // check reports success, and creating the document is left to the first recording.
    service.ensureUsageCycleIsCurrent(QStringLiteral("u2"), DocumentSnapshot{"Usage/u2"}, noDates,
                                      none.callback());
    ASSERT_TRUE(none.wait().has_value());
    EXPECT_FALSE(server.fields("Usage/u2"));
    EXPECT_EQ(server.commits().size(), commitsBefore);
}

// Two cycle checks and a recording all read the ended cycle before any of them writes. The
// first write wins; the others find the document changed, read again and decide again, so
// May ends once and June keeps the recorded tokens.
TEST_F(AIUsageServiceTest, InterleavedChecksResetOnceAndKeepTheIncrement)
{
    server.put("Usage/u1", {{"aiTokens", dv::map({{"chat", dv::integer(800)}})},
                            {"usageCycleKey", dv::text(QStringLiteral("monthly:2025-05"))},
                            {"usageCycleVersion", dv::integer(2)}});
    // No read is answered until three have arrived: the two made by stale below and the one
    // recordUsage makes itself. That guarantees that all three decide from May's key, whatever the
    // thread timing.
    server.holdGetsUntil(3);
    std::optional<std::expected<DocumentSnapshot, DocumentError>> first, second;
    std::optional<std::expected<void, DocumentError>> recorded;
    // Reads, then checks with the snapshot from that read. The calls return before any answer
    // arrives, so the results go into variables of the test body, which stay alive until the wait
    // below is over.
    const auto stale = [&](std::optional<std::expected<DocumentSnapshot, DocumentError>>& out) {
        documents.get(QStringLiteral("Usage/u1"), [&](auto snapshot) {
            service.ensureUsageCycleIsCurrent(QStringLiteral("u1"), *snapshot, noDates,
                                              [&](auto result) { out = result; });
        });
    };
    stale(first);
    stale(second);
    service.recordUsage(chat(40), noDates, [&](auto result) { recorded = result; });
    // Nothing is answered before the event loop runs, so all three operations are started first
    // and waited for together.
    ASSERT_TRUE(waitUntil([&] { return first && second && recorded; }));
    EXPECT_TRUE(first->has_value());
    EXPECT_TRUE(second->has_value());
    ASSERT_TRUE(recorded->has_value()) << recorded->error().message.toStdString();

    EXPECT_EQ(storedEvents("monthly_reset").size(), 1u);
    EXPECT_EQ(storedEvents("usage_increment").size(), 1u);
    const auto stored = *server.fields("Usage/u1");
    // 40 is the one right total. 840 would mean the tokens were added without ending May, and 0
    // would mean a late reset wiped out the recorded increment.
    EXPECT_EQ(aiusage::totalTokenUsage(stored), 40);
    EXPECT_EQ(stored["usageCycleKey"], dv::text(QStringLiteral("monthly:2025-06")));
}

// There is no usage document at the start, so the recording has to build the full layout as well
// as count the tokens: every token bucket is present, with zero where nothing was used.
TEST_F(AIUsageServiceTest, FirstRecordingCreatesTheDocumentAndItsEvent)
{
    ASSERT_TRUE(record(chat(1200, QStringLiteral("req1")), noDates).has_value());
    const auto stored = *server.fields("Usage/u1");
    const auto tokens = *dv::asMap(stored["aiTokens"]);
    EXPECT_EQ(tokens.size(), 7u);
    EXPECT_EQ(tokens["chat"], dv::integer(1200));
    for (const char* other :
         {"metadata", "notes", "transcribe", "audioCleanup", "imageGeneration", "videoGeneration"})
        EXPECT_EQ(tokens[other], dv::integer(0)) << other;
    EXPECT_EQ(stored["bandwidthUsage"],
              dv::map({{"upload", dv::integer(0)}, {"download", dv::integer(0)}}));
    EXPECT_EQ(*dv::asMap(*dv::asMap(stored["storage"])->find("videos")),
              (dv::Fields{{"count", dv::integer(0)}, {"size", dv::integer(0)}}));
    EXPECT_EQ(stored["usageCycleVersion"], dv::integer(2));
    EXPECT_EQ(stored["usageCycleKey"], dv::text(QStringLiteral("monthly:2025-06")));
    EXPECT_TRUE(stored.contains("usageCycleInitializedAt"));

    // The event document is named after the report's request id. This is what lets a repeated
    // report be recognised, see RetriedReportCountsOnce.
    const auto event = *server.fields("Usage/u1/events/req1");
    // Pins the number of fields in an event, so a field added to or dropped from the service's
    // event has to be changed here too.
    EXPECT_EQ(event.size(), 17u);
    EXPECT_EQ(event["kind"], dv::text(QStringLiteral("usage_increment")));
    EXPECT_EQ(event["bucketLabel"], dv::text(QStringLiteral("Chat")));
    EXPECT_EQ(event["totalTokensBefore"], dv::integer(0));
    EXPECT_EQ(event["totalTokensAfter"], dv::integer(1200));
    EXPECT_EQ(event["recordedAt"], dv::text(QStringLiteral("2025-06-03T09:00:00Z")));

    // The next one increments on the server and counts the total before from its read.
    ASSERT_TRUE(
        record({QStringLiteral("req2"), QStringLiteral("u1"), QStringLiteral("transcribe"), 300},
               noDates)
            .has_value());
    // 1200 from req1 plus 300 from req2, in two different buckets.
    EXPECT_EQ(aiusage::totalTokenUsage(*server.fields("Usage/u1")), 1500);
    EXPECT_EQ((*server.fields("Usage/u1/events/req2"))["totalTokensBefore"], dv::integer(1200));
    // The first write of the last commit names a single field to transform. The server does the
    // adding, so tokens that another device records between this client's read and its commit are
    // not overwritten.
    EXPECT_EQ(server.commits().back()[0]["updateTransforms"][0]["fieldPath"],
              "aiTokens.transcribe");
}

// A lost answer leaves the caller unable to tell whether the tokens were counted, so it has to be
// possible to send the same report again without counting it twice.
TEST_F(AIUsageServiceTest, RetriedReportCountsOnce)
{
    server.put("Usage/u1", {{"aiTokens", dv::map({{"chat", dv::integer(10)}})},
                            {"usageCycleKey", dv::text(QStringLiteral("monthly:2025-06"))},
                            {"usageCycleVersion", dv::integer(2)}});
    // The server applies the commit but the answer never arrives.
    server.loseNextCommitAnswers(1);
    // Kept in a variable so that both recordings carry the same request id. Calling chat(90) twice
    // would make two reports and a total of 190.
    const AIUsageReport report = chat(90);
    const auto lost = record(report, noDates);
    ASSERT_FALSE(lost.has_value());
    EXPECT_EQ(lost.error().code, DocumentError::unavailable);
    // The caller was told "unavailable", yet the server holds 10 + 90 = 100.
    EXPECT_EQ(aiusage::totalTokenUsage(*server.fields("Usage/u1")), 100);

    // The retry reports success, and the total stays at 100 with one event.
    ASSERT_TRUE(record(report, noDates).has_value());
    EXPECT_EQ(aiusage::totalTokenUsage(*server.fields("Usage/u1")), 100);
    EXPECT_EQ(storedEvents("usage_increment").size(), 1u);
}

// Usage counting must not get in the way of the feature that reports it: with nothing to count or
// nowhere to send it, the calls still complete with success and neutral values.
TEST_F(AIUsageServiceTest, NothingIsSentForEmptyReportsOrWithoutAProjectOrProfile)
{
    EXPECT_TRUE(record(chat(0), noDates).has_value());
    EXPECT_TRUE(record(chat(-4), noDates).has_value());
    EXPECT_TRUE(record(chat(50), std::nullopt).has_value());
    // The request log is empty, so these reports did not even cause a read.
    EXPECT_TRUE(server.requests().empty());

    // No configured cloud project, and a demo project without an emulator host.
    DocumentClient demo(http, "demo-frambolt", QString());
    // A null client and a client without a usable host must behave alike, so both go through the
    // same calls.
    for (DocumentClient* client : {static_cast<DocumentClient*>(nullptr), &demo}) {
        FramboltAIUsageService local(client);
        EXPECT_FALSE(local.isConfigured());
        Await<std::expected<void, DocumentError>> recorded;
        local.recordUsage(chat(50), noDates, recorded.callback());
        EXPECT_TRUE(recorded.wait().has_value());
        Await<std::expected<FramboltAIUsageSummary, DocumentError>> summary;
        local.fetchCurrentSummary(QStringLiteral("u1"), noDates, summary.callback());
        // Zero tokens used, against the 50,000 that a profile without a plan gets.
        EXPECT_EQ(*summary.wait(), (FramboltAIUsageSummary{0, 50'000}));
        Await<std::expected<std::vector<FramboltAIUsageLogEntry>, DocumentError>> log;
        local.fetchUsageLogEntries(QStringLiteral("u1"), 20, log.callback());
        EXPECT_TRUE(log.wait()->empty());
    }
    EXPECT_TRUE(server.requests().empty());
}

// The entries' ids rise with their createdAt times, one second apart, so newest first comes out as
// e2, e1, e0, the reverse of the order by name.
TEST_F(AIUsageServiceTest, LogIsNewestFirstAndFallsBackExceptOnRefusal)
{
    for (int i = 0; i < 3; ++i)
        server.put("Usage/u1/events/e" + std::to_string(i),
                   {{"kind", dv::text(QStringLiteral("usage_increment"))},
                    {"tokenCount", dv::integer(i)},
                    {"createdAt", dv::timestamp(usageTime("2025-06-01T00:00:00Z").addSecs(i))}});
    Await<std::expected<std::vector<FramboltAIUsageLogEntry>, DocumentError>> all;
    service.fetchUsageLogEntries(QStringLiteral("u1"), 200, all.callback());
    ASSERT_TRUE(all.wait().has_value());
    ASSERT_EQ(all.wait()->size(), 3u);
    EXPECT_EQ(all.wait()->at(0).id, QStringLiteral("e2"));
    EXPECT_EQ(all.wait()->at(2).id, QStringLiteral("e0"));

    Await<std::expected<std::vector<FramboltAIUsageLogEntry>, DocumentError>> one;
    // A limit of 0 is raised to 1, so the answer is the newest entry and not an empty list.
    service.fetchUsageLogEntries(QStringLiteral("u1"), 0, one.callback());
    ASSERT_EQ(one.wait()->size(), 1u);
    EXPECT_EQ(one.wait()->at(0).id, QStringLiteral("e2"));

    // A passing failure answers with the last good list; a refusal is reported as it is.
    server.failNextQueries(1, 503, "UNAVAILABLE");
    Await<std::expected<std::vector<FramboltAIUsageLogEntry>, DocumentError>> fallback;
    service.fetchUsageLogEntries(QStringLiteral("u1"), 200, fallback.callback());
    ASSERT_TRUE(fallback.wait().has_value());
    // All three entries come back although the latest successful fetch had a limit of 0 and
    // returned one, so a short answer must not replace the list kept for this request.
    EXPECT_EQ(fallback.wait()->size(), 3u);

    // A kept list exists at this point too, but after a refusal the user may no longer be allowed
    // to see it, so the error has to come through.
    server.failNextQueries(1, 403, "PERMISSION_DENIED");
    Await<std::expected<std::vector<FramboltAIUsageLogEntry>, DocumentError>> refused;
    service.fetchUsageLogEntries(QStringLiteral("u1"), 200, refused.callback());
    ASSERT_FALSE(refused.wait().has_value());
    EXPECT_EQ(refused.wait().error().code, DocumentError::permissionDenied);
}

// Follows one observation from a missing document through an own report and a failed read to its
// replacement by another user's.
TEST_F(AIUsageServiceTest, ObservationPollsAndFollowsOwnReports)
{
    std::vector<FramboltAIUsageSummary> seen;
    FramboltUserProfile pro;
    pro.subscriptionPlan = QStringLiteral("pro");
    service.startObserving(QStringLiteral("u1"), pro,
                           [&](const FramboltAIUsageSummary& s) { seen.push_back(s); });
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    // A missing document shows as zero of the pro plan's 1,000,000, and observing does not create
    // it.
    EXPECT_EQ(seen.back(), (FramboltAIUsageSummary{0, 1'000'000}));
    EXPECT_FALSE(server.fields("Usage/u1"));

    ASSERT_TRUE(record(chat(25), pro).has_value());
    ASSERT_TRUE(waitUntil([&] { return seen.back().totalTokensUsed == 25; }));

    // A failed read answers with the last good snapshot.
    server.failNextGets(1, 503, "UNAVAILABLE");
    // Pausing and resuming makes the service read at once, so the failure armed above meets this
    // read without waiting for the poll interval.
    service.setObservationPaused(true);
    const std::size_t before = seen.size();
    service.setObservationPaused(false);
    // A failed read still calls back. Waiting for the list to grow is needed because the value
    // itself, 25, stays the same.
    ASSERT_TRUE(waitUntil([&] { return seen.size() > before; }));
    EXPECT_EQ(seen.back(), (FramboltAIUsageSummary{25, 1'000'000}));

    // A replaced observation delivers nothing more for the old one.
    std::vector<FramboltAIUsageSummary> other;
    service.startObserving(QStringLiteral("u2"), std::nullopt,
                           [&](const FramboltAIUsageSummary& s) { other.push_back(s); });
    // Taken before the event loop runs again, so any delivery to the old callback after the
    // replacement would raise the count checked at the end.
    const std::size_t settled = seen.size();
    ASSERT_TRUE(waitUntil([&] { return !other.empty(); }));
    EXPECT_EQ(other.back(), (FramboltAIUsageSummary{0, 50'000}));
    // The service belongs to the fixture and outlives this test's vectors, which the callbacks
    // refer to, so the observation has to end before they go.
    service.stopObserving();
    EXPECT_EQ(seen.size(), settled);
}

// Another device's use shows on the next poll; while the application is inactive the polls
// rest, and becoming active again reads at once.
TEST_F(AIUsageServiceTest, ObservationPollsForOtherWritersOnlyWhileActive)
{
    server.put("Usage/u1", {{"aiTokens", dv::map({{"chat", dv::integer(10)}})},
                            {"usageCycleKey", dv::text(QStringLiteral("monthly:2025-06"))},
                            {"usageCycleVersion", dv::integer(2)}});
    // Short enough for the test to see several polls.
    service.setPollInterval(50);
    std::vector<FramboltAIUsageSummary> seen;
    service.startObserving(QStringLiteral("u1"), noDates,
                           [&](const FramboltAIUsageSummary& s) { seen.push_back(s); });
    ASSERT_TRUE(waitUntil([&] { return !seen.empty() && seen.back().totalTokensUsed == 10; }));

    server.put("Usage/u1", {{"aiTokens", dv::map({{"chat", dv::integer(70)}})},
                            {"usageCycleKey", dv::text(QStringLiteral("monthly:2025-06"))},
                            {"usageCycleVersion", dv::integer(2)}});
    // The put above goes straight into the server, past the service, so the step from 10 to 70 can
    // come only from a poll.
    ASSERT_TRUE(waitUntil([&] { return seen.back().totalTokensUsed == 70; }));

    // Inactive: the 50 ms polls rest, so a change waits for the application to be active.
    service.setObservationPaused(true);
    test::settle(); // a read already under way lands first
    server.put("Usage/u1", {{"aiTokens", dv::map({{"chat", dv::integer(90)}})},
                            {"usageCycleKey", dv::text(QStringLiteral("monthly:2025-06"))},
                            {"usageCycleVersion", dv::integer(2)}});
    // Gives a poll that kept running time to deliver 90; the total must still be 70 after it.
    test::settle();
    EXPECT_EQ(seen.back().totalTokensUsed, 70);
    service.setObservationPaused(false);
    ASSERT_TRUE(waitUntil([&] { return seen.back().totalTokensUsed == 90; }));
    service.stopObserving();
}

// Polls overlap on a slow connection: a reply that lands after a newer one is stale and is
// not shown, so the total never steps back.
TEST_F(AIUsageServiceTest, AnAnswerOlderThanOneShownIsDropped)
{
    // Replaces the whole document with a current cycle, so only the total differs between reads
    // and no cycle change gets in the way.
    const auto putTokens = [&](int tokens) {
        server.put("Usage/u1", {{"aiTokens", dv::map({{"chat", dv::integer(tokens)}})},
                                {"usageCycleKey", dv::text(QStringLiteral("monthly:2025-06"))},
                                {"usageCycleVersion", dv::integer(2)}});
    };
    // Counts reads that reached the server, answered or not. This is how the test knows that a
    // delayed read has arrived.
    const auto readsArrived = [&] {
        return std::ranges::count_if(server.requests(),
                                     [](const auto& r) { return r.method == "GET"; });
    };
    putTokens(10);
    service.setPollInterval(3'600'000); // only the polls this test asks for
    std::vector<FramboltAIUsageSummary> seen;
    service.startObserving(QStringLiteral("u1"), noDates,
                           [&](const FramboltAIUsageSummary& s) { seen.push_back(s); });
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));

    // Resuming reads at once. The pause does not call back a read already under way, so two of
    // these in a row leave two reads overlapping.
    const auto pollNow = [&] {
        service.setObservationPaused(true);
        service.setObservationPaused(false);
    };
    // Has to be set before the poll that is meant to be late, because it applies to the next read.
    server.delayNextGetAnswer();
    const auto before = readsArrived();
    pollNow(); // reads 10, answers late
    // The delayed read must reach the server while the document still says 10. Writing 30 before
    // that could make the late answer carry the new total, and the test would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return readsArrived() > before; }));
    putTokens(30);
    pollNow();
    ASSERT_TRUE(waitUntil([&] { return seen.back().totalTokensUsed == 30; }));
    const std::size_t shown = seen.size();

    // The answer with 10 now lands after 30 was shown. Neither the number of deliveries nor the
    // last value may change.
    server.releaseDelayedGetAnswer();
    test::settle();
    EXPECT_EQ(seen.size(), shown);
    EXPECT_EQ(seen.back().totalTokensUsed, 30);
    service.stopObserving();
}

} // namespace
} // namespace frambolt
