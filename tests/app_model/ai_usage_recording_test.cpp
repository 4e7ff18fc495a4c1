// The model's AI usage entry points over the cloud usage service, against
// tests/support/fake_document_server (the document database has no emulator that runs
// offline here).
#include "app/model/app_model.h"
#include "app/services/cloud_ai_usage_observation.h"
#include "cloud/ai_usage_document.h"
#include "cloud/document_client.h"

#include "app/support/app_model_test_support.h"
#include "support/event_loop_waits.h"
#include "support/fake_document_server.h"
#include "support/temp_home.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <thread>

namespace frambolt {
namespace {

namespace dv = docvalue;

// The uid is also the document name that storedTotal() reads, so the two must change together.
const FramboltAuthenticatedUser kUsageUser{"uid-usage", QStringLiteral("u@example.test"),
                                           std::nullopt};

// Runs real models against the fake server that the fixture owns. A test starts a model, signs in
// through its auth source, records usage, and then compares the pending reports, the stored
// document and the log.
class AIUsageRecordingTest : public test::TempHomeTest {
protected:
    // `configured` false: the usage service has no cloud project.
    std::unique_ptr<AppModel> start(bool configured = true)
    {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        // The model owns the source and the fixture only borrows a pointer to it. signIn()
        // therefore needs a start() before it, and after a second start() it reports to the newer
        // model alone.
        options.services.give<AuthStateSource>([this] {
            auto made = std::make_unique<SilentAuthStateSource>();
            source = made.get();
            return std::unique_ptr<AuthStateSource>(std::move(made));
        });
        // `configured` is captured by value because the callback outlives this call. A null client
        // is how the service learns that there is no cloud project.
        options.services.give<AIUsageObservation>([this, configured] {
            return std::unique_ptr<AIUsageObservation>(std::make_unique<CloudAIUsageObservation>(
                [this, configured] { return configured ? &documents : nullptr; }));
        });
        return std::make_unique<AppModel>(std::move(options));
    }
    void signIn()
    {
        source->report({FramboltAuthStatus::signedIn(), kUsageUser, FramboltUserProfile{}});
    }
    static bool logged(const AppModel& model, const QString& text)
    {
        for (const QString& line : model.appLog().logs())
            if (line.contains(text))
                return true;
        return false;
    }
    // Must name the same file as the model uses, since the tests both read the model's reports
    // from it and plant one for the model to find.
    static QString pendingPath()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
               QStringLiteral("/ai-usage-pending.json");
    }
    // Gives -1 when there is no document, so a missing document cannot pass for a stored total of
    // 0.
    std::int64_t storedTotal() const
    {
        const auto fields = server.fields("Usage/uid-usage");
        return fields ? aiusage::totalTokenUsage(*fields) : -1;
    }
    // Requests other than the observation's reads of the usage document.
    std::size_t writesAndQueries() const
    {
        std::size_t n = 0;
        for (const auto& request : server.requests())
            n += request.method != "GET";
        return n;
    }

    // The order of these members matters: `documents` is built from `http` and the server's host,
    // so both come before it and are destroyed after it.
    test::FakeDocumentServer server;
    HttpClient http;
    DocumentClient documents{http, "demo-frambolt", server.host()};
    SilentAuthStateSource* source = nullptr;
};

TEST_F(AIUsageRecordingTest, RecordsForTheSignedInUserOnly)
{
    auto model = start();
    AIUsageRecording& usage = model->aiUsageRecording();
    // Compared after the signed-out report to show that it is dropped without a log line.
    const auto linesBefore = model->appLog().logs().size();
    usage.recordProjectChatUsage(400);
    EXPECT_TRUE(usage.pendingReports().empty());
    EXPECT_EQ(model->appLog().logs().size(), linesBefore);

    signIn();
    // Amounts of zero or less are dropped at once and do not reach the pending list.
    usage.recordTranscriptionUsage(0);
    usage.recordMetadataUsage(-3);
    EXPECT_TRUE(usage.pendingReports().empty());
    // Gives a stray request time to arrive; without this the count of 0 could pass merely by being
    // taken too early.
    test::settle();
    EXPECT_EQ(writesAndQueries(), 0u);

    usage.recordProjectChatUsage(1200);
    // An AI client finishing on a worker thread reports from there.
    std::thread worker([&] { usage.recordAudioCleanupUsage(300); });
    // The join must come before the wait. Otherwise the pending list could be empty simply because
    // the worker had not reported yet.
    worker.join();
    ASSERT_TRUE(test::waitFor([&] { return usage.pendingReports().empty(); }));
    // 1200 from this thread plus 300 from the worker; the 400 recorded while signed out and the 0
    // and -3 added nothing.
    EXPECT_EQ(storedTotal(), 1500);
    // The live counter follows the model's own reports.
    ASSERT_TRUE(test::waitFor([&] {
        return model->accountSession().aiUsageSummary() ==
               std::optional(FramboltAIUsageSummary{1500, 50'000});
    }));
    EXPECT_FALSE(logged(*model, QStringLiteral("failed")));
}

TEST_F(AIUsageRecordingTest, FailedReportIsLoggedKeptOnDiskAndCountedOnceLater)
{
    auto model = start();
    signIn();
    AIUsageRecording& usage = model->aiUsageRecording();
    server.failNextCommits(1, 503, "UNAVAILABLE");
    usage.recordProjectChatUsage(500);
    // Waits for the log line and not for the pending list, which holds one report both before and
    // after the failure.
    ASSERT_TRUE(test::waitFor([&] {
        return logged(*model,
                      QStringLiteral("Frambolt AI chat usage update failed: Injected failure."));
    }));
    ASSERT_EQ(usage.pendingReports().size(), 1u);
    // The file is written in the background, so it can be compared with memory only after this
    // wait. The same goes for the later check that it is empty.
    usage.waitForPendingWrites();
    // A separate object loads the file, so this compares what is on disk with what the model
    // holds.
    EXPECT_EQ(AIUsagePendingReports(pendingPath()).reports(), usage.pendingReports());

    // The next send is applied but its answer is lost; the one after counts nothing again.
    server.loseNextCommitAnswers(1);
    std::optional<FramboltAIUsageSummary> first;
    usage.refreshAIUsageSummaryFromServer([&](const auto& s) { first = s; });
    ASSERT_TRUE(test::waitFor([&] { return first.has_value(); }));
    // The server has counted the 500, but without an answer the model cannot know, so it keeps the
    // report for another try.
    EXPECT_EQ(usage.pendingReports().size(), 1u);
    EXPECT_EQ(storedTotal(), 500);

    std::optional<FramboltAIUsageSummary> second;
    usage.refreshAIUsageSummaryFromServer([&](const auto& s) { second = s; });
    ASSERT_TRUE(test::waitFor([&] { return second.has_value(); }));
    EXPECT_TRUE(usage.pendingReports().empty());
    EXPECT_EQ(*second, (FramboltAIUsageSummary{500, 50'000}));
    // Sending the same report again leaves the total at 500 and not 1000.
    EXPECT_EQ(storedTotal(), 500);
    usage.waitForPendingWrites();
    EXPECT_TRUE(AIUsagePendingReports(pendingPath()).reports().empty());

    // A report left from an earlier run is sent once its account is signed in.
    {
        // The block ends this object before the next model loads the file. The report carries the
        // uid of the test user, so the coming sign-in releases it.
        AIUsagePendingReports leftOver(pendingPath());
        leftOver.add({QStringLiteral("leftover1"), kUsageUser.uid, QStringLiteral("chat"), 70});
    }
    auto relaunched = start();
    // The report is loaded as the model starts but waits there until its user signs in.
    ASSERT_EQ(relaunched->aiUsageRecording().pendingReports().size(), 1u);
    signIn();
    // 500 from before plus the 70 left over.
    ASSERT_TRUE(test::waitFor([&] { return storedTotal() == 570; }));
    ASSERT_TRUE(
        test::waitFor([&] { return relaunched->aiUsageRecording().pendingReports().empty(); }));
}

TEST_F(AIUsageRecordingTest, FailedRefreshKeepsTheLastSummary)
{
    auto model = start();
    AIUsageRecording& usage = model->aiUsageRecording();
    // Signed out: the empty summary, and a stored one stays.
    model->accountSession().setAIUsageSummary(FramboltAIUsageSummary{7, 50'000});
    std::optional<FramboltAIUsageSummary> signedOut;
    usage.refreshAIUsageSummaryFromServer([&](const auto& s) { signedOut = s; });
    // No wait is needed, because the signed-out answer arrives before the call returns. It is the
    // zero summary and not the stored 7.
    EXPECT_EQ(signedOut, (FramboltAIUsageSummary{0, 50'000}));

    // Denial is switched on before signing in so that the live counter's first read fails as well.
    server.setDenyAll(true);
    signIn();
    // The live counter's first (failed) read settles before the summary is set.
    ASSERT_TRUE(test::waitFor([&] { return !server.requests().empty(); }));
    test::settle();
    model->accountSession().setAIUsageSummary(FramboltAIUsageSummary{7, 50'000});
    std::optional<FramboltAIUsageSummary> failed;
    usage.refreshAIUsageSummaryFromServer([&](const auto& s) { failed = s; });
    ASSERT_TRUE(test::waitFor([&] { return failed.has_value(); }));
    // A failed refresh still calls back, with the last stored summary in place of a server value.
    EXPECT_EQ(*failed, (FramboltAIUsageSummary{7, 50'000}));
    EXPECT_TRUE(logged(*model, QStringLiteral("Frambolt AI usage refresh failed: Missing or "
                                              "insufficient permissions.")));
}

TEST_F(AIUsageRecordingTest, WithoutACloudProjectNothingIsSent)
{
    auto model = start(false);
    signIn();
    AIUsageRecording& usage = model->aiUsageRecording();
    usage.recordImageGenerationUsage(900);
    // The 900 is dropped and not queued, so reports do not pile up for a project that is not
    // there.
    EXPECT_TRUE(usage.pendingReports().empty());
    std::optional<FramboltAIUsageSummary> summary;
    usage.refreshAIUsageSummaryFromServer([&](const auto& s) { summary = s; });
    ASSERT_TRUE(test::waitFor([&] { return summary.has_value(); }));
    EXPECT_EQ(*summary, (FramboltAIUsageSummary{0, 50'000}));
    // The live counter answers locally too.
    ASSERT_TRUE(
        test::waitFor([&] { return model->accountSession().aiUsageSummary().has_value(); }));
    EXPECT_FALSE(model->accountSession().isAITokenLimitReached());
    // Stricter than writesAndQueries(): reads are ruled out too.
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace frambolt
