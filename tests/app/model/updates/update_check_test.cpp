/*
 * Runs UpdateCheck against a release service that answers from memory, and checks the result,
 * status message and toasts it produces. A check asks the service for releases and the model's
 * appUpdates part decides whether one of them is an offer, so both objects have to outlive the
 * check. The last test leaves UpdateCheck out and follows a skipped release through the settings
 * store from one running version to the next.
 */
#include "app/model/app_model.h"
#include "app/model/updates/update_check.h"

#include "app/support/app_model_test_support.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::modelOptions;

// Serves release lists from a table and counts reads. The feed itself runs against a
// loopback storage server in the cloud tests; here it only has to answer.
class TableReleaseService final : public ReleaseObservation {
public:
    void fetchReleases(int limit, std::function<void(ReleaseListResult)> done) override
    {
        ++reads;
        lastLimit = limit;
        // The answer is given before fetchReleases returns, so tests can look at the outcome
        // straight after checkForUpdates without running an event loop.
        done(next);
    }
    // Holds either a list or an error. The default is a successful answer with no releases.
    ReleaseListResult next = std::vector<FramboltAppRelease>{};
    int reads = 0;
    int lastLimit = 0;
};

class UpdateCheckTest : public test::TempHomeTest {
protected:
    // The version and build given here play the installed app. Two models made this way in one
    // test share the secret store but differ in what they count as newer.
    std::unique_ptr<AppModel> running(const char* version, const char* build)
    {
        AppModelOptions options = modelOptions(secrets);
        options.infoDictionary = {{"CFBundleShortVersionString", version},
                                  {"CFBundleVersion", build}};
        return std::make_unique<AppModel>(options);
    }
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    TableReleaseService service;
    SilentAuthStateSource auth;
    QStringList toasts;
};

TEST_F(UpdateCheckTest, ReportsUpToDateOrTheOfferedRelease)
{
    auto model = running("0.2.4", "12");
    UpdateCheck check({model->appUpdates(), service, auth, model->appLog(),
                       [this](const QString& text) { toasts << text; }},
                      false);
    std::optional<UpdateCheck::Result> result;
    // Same version and same build as the running app, so this is not an update. The later list
    // raises only the build, from 12 to 13, and that is enough for an offer.
    service.next = std::vector<FramboltAppRelease>{{"linux-0-2-4", "0.2.4", 12, {}}};
    check.checkForUpdates(true, FramboltAuthStatus::signedOut(), [&](auto r) { result = r; });
    EXPECT_EQ(result, UpdateCheck::Result::upToDate);
    EXPECT_EQ(check.statusMessage(), "Frambolt is already up to date.");
    EXPECT_EQ(toasts, QStringList{"Frambolt is up to date"});
    // This is the number of releases asked for from the service; that the running build is also 12
    // has no bearing on it.
    EXPECT_EQ(service.lastLimit, 12);
    EXPECT_TRUE(check.lastUpdateCheckDate());
    EXPECT_FALSE(check.isCheckingForUpdates());

    service.next = std::vector<FramboltAppRelease>{{"linux-0-2-4b", "0.2.4", 13, {}}};
    check.checkForUpdates(true, FramboltAuthStatus::signedOut(), [&](auto r) { result = r; });
    EXPECT_EQ(result, UpdateCheck::Result::updateAvailable);
    EXPECT_EQ(check.statusMessage(), "Frambolt v0.2.4 (13) is ready to install.");
    EXPECT_EQ(toasts.last(), "Update found: v0.2.4 (13)");

    // A skipped release hides the banner but stays installable.
    model->appUpdates().skipVisibleUpdateRelease();
    EXPECT_FALSE(model->appUpdates().visibleOverlayUpdateRelease());
    EXPECT_TRUE(model->appUpdates().availableUpdateRelease());

    service.next =
        std::unexpected(UpdateServiceError(UpdateServiceError::Kind::publicManifestInvalid));
    check.checkForUpdates(false, FramboltAuthStatus::signedOut(), [&](auto r) { result = r; });
    // The variable still held updateAvailable from the check before, so an empty value shows that
    // the callback ran and reported no result for a failed check.
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(check.statusMessage(), "Frambolt found the update feed, but it was invalid.");
    EXPECT_TRUE(check.statusIsError());
}

TEST_F(UpdateCheckTest, UnconfiguredCloudSendsNothing)
{
    auto model = running("0.2.4", "12");
    UpdateCheck check({model->appUpdates(), service, auth, model->appLog(), {}}, false);
    // The configuration error is passed on word for word as the status message, and the service is
    // not read at all. No completion callback is given here; it is optional.
    check.checkForUpdates(true, FramboltAuthStatus::configurationError(
                                    "Firebase auth is not configured. Missing: apiKey."));
    EXPECT_EQ(check.statusMessage(), "Firebase auth is not configured. Missing: apiKey.");
    EXPECT_TRUE(check.statusIsError());
    EXPECT_EQ(service.reads, 0);
}

TEST_F(UpdateCheckTest, SkipEndsOnceTheRunningVersionReachesIt)
{
    auto model = running("0.2.4", "12");
    // A skip applies to the visible offer, so the release has to be known before it can be
    // skipped.
    model->appUpdates().applyObservedAppReleases({{"r13", "0.2.4", 13, {}}});
    model->appUpdates().skipVisibleUpdateRelease();
    auto updated = running("0.2.4", "13");
    // Loading alone does not judge the skip: "r13" is still set although build 13 is now the one
    // running.
    updated->appUpdates().loadSkippedUpdateIdentifier();
    EXPECT_EQ(updated->appUpdates().skippedUpdateIdentifier(), "r13");
    // Once the list arrives, r13 is no newer than the running build, so the skip has served its
    // purpose and is cleared both in memory and in the settings store.
    updated->appUpdates().applyObservedAppReleases({{"r13", "0.2.4", 13, {}}});
    EXPECT_EQ(updated->appUpdates().skippedUpdateIdentifier(), std::nullopt);
    EXPECT_FALSE(updated->settingsStore().value("frambolt.updates.skippedReleaseID").isValid());
}

} // namespace
} // namespace frambolt
