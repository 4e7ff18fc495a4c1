/*
 * Builds a model together with its flows from test options, then checks start-up, logging,
 * permissions, sign-in, usage limits, credentials, update offers and caption settings. The tests
 * act through the model's parts, such as accountSession, preferences and appUpdates, and through
 * flows such as accountGate. Auth states and releases are handed in directly, so no test waits for
 * a server to answer. Several tests build a second model to check what the first one left in the
 * settings store, so the order of the starts matters there.
 */
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/model/account/account_texts.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "app/support/permission_shorthands.h"

#include "support/temp_home.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::authorized;
using test::denied;
using test::modelOptions;

class AppModelTest : public test::TempHomeTest {
protected:
    // Each model a test starts gets this same store, so secrets outlive any single model within
    // the test.
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();

    // Everything is authorized unless a test says otherwise. The environment replaces the one in
    // the options, and its default is an empty one, so a test sees just the variables it inserts
    // itself.
    test::ModelAndFlows start(PermissionSnapshot permissions = PermissionSnapshot::allAuthorized(),
                              QProcessEnvironment environment = {})
    {
        AppModelOptions options = modelOptions(secrets, permissions);
        options.environment = std::move(environment);
        return test::ModelAndFlows(std::move(options));
    }

    // Applies a signed-in state straight to the session, with the fixed user id "uid-1". Calling
    // it again replaces the email and profile, which AccountDisplayTexts uses to go from a blank
    // email to a pro profile on the same model.
    static void signIn(AppModel& model, std::optional<QString> email = QStringLiteral("a@b.c"),
                       std::optional<FramboltUserProfile> profile = std::nullopt)
    {
        model.accountSession().applyAuthState(
            {FramboltAuthStatus::signedIn(),
             FramboltAuthenticatedUser{"uid-1", std::move(email), std::nullopt},
             std::move(profile)});
    }
};

TEST_F(AppModelTest, StartsItsServicesInOrderAndLogsInitialization)
{
    auto model = start();
    QStringList names;
    for (const AppService* service : model->services().inOrder())
        names << service->name();
    // The whole list is compared, so adding, renaming or moving a service fails here until the
    // expected order is changed too.
    EXPECT_EQ(names, (QStringList{"PermissionsService", "AuthService", "FramboltAIUsageService",
                                  "FramboltAppUpdateService", "ScreenCaptureService",
                                  "CameraCaptureService", "VideoOptimizationService",
                                  "MediaDeviceService", "DesktopIconService", "MouseTraceRecorder",
                                  "GeminiService", "NanoBananaService", "ZelProjectService",
                                  "ToastService", "RecordingSelectionHUDService", "SoundCueService",
                                  "EscapeHotKeyService"}));
    // Observation has begun but no auth state has been applied yet, so the status is still loading
    // rather than signed out.
    EXPECT_EQ(model->accountSession().authStatus(), FramboltAuthStatus::loading());
    EXPECT_TRUE(model->accountSession().hasStartedObservingAuthState());
    // ASSERT ends the test here if the log is empty, before front() would read from an empty list.
    ASSERT_EQ(model->appLog().logs().size(), 1);
    EXPECT_TRUE(model->appLog().logs().front().endsWith("] Frambolt initialized"));
    EXPECT_TRUE(model->services().get<ScreenCaptureHooks>().onRecordingStoppedExternally !=
                nullptr);
}

TEST_F(AppModelTest, AppendLogPutsTimeStampedLinesNewestFirst)
{
    auto model = start();
    int changes = 0;
    QObject::connect(&model->appLog(), &AppLog::changed, [&] { ++changes; });
    model->appLog().appendLog("first");
    model->appLog().appendLog("second [x]");
    EXPECT_EQ(changes, 2);
    // The pattern is anchored at both ends, so nothing may surround the time and the text. The
    // message has brackets of its own to show that they are kept as written, as in "[09:05:07]
    // second [x]".
    const QRegularExpression line(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] second \\[x\\]$"));
    EXPECT_TRUE(line.match(model->appLog().logs().at(0)).hasMatch())
        << model->appLog().logs().at(0).toStdString();
    EXPECT_TRUE(model->appLog().logs().at(1).endsWith("] first"));
}

TEST_F(AppModelTest, GrantedScreenPermissionIsRememberedAcrossADeniedStart)
{
    const PermissionSnapshot noScreen{denied, authorized, denied, denied};
    // Tests for the key itself rather than its value: a start without the permission must not
    // write even a false.
    EXPECT_FALSE(
        start(noScreen)->settingsStore().contains("frambolt.permissions.screen.wasAuthorized"));
    // This model has every permission and is destroyed at the end of the statement. Only the
    // stored flag carries over to the next start.
    start();
    auto later = start(noScreen);
    // The remembered flag does not colour the current state: the screen permission still reads as
    // denied while the flag stays true.
    EXPECT_EQ(later.flows().permissionsFlow().permissions().screen, denied);
    EXPECT_TRUE(later->settingsStore().value("frambolt.permissions.screen.wasAuthorized").toBool());
}

TEST_F(AppModelTest, SessionChecks)
{
    // The first two permissions are enough for start-up even though the other two are denied. The
    // last check in this test denies the second one alone and fails the requirement.
    auto model = start({authorized, authorized, denied, denied});
    EXPECT_TRUE(model.flows().permissionsFlow().hasRequiredStartupPermissions());
    // A signed-in status without a user does not make a session; both have to be present.
    model->accountSession().applyAuthState(
        {FramboltAuthStatus::signedIn(), std::nullopt, std::nullopt});
    EXPECT_FALSE(model->accountSession().hasAuthenticatedSession());
    signIn(*model);
    EXPECT_TRUE(model->accountSession().hasAuthenticatedSession());
    EXPECT_FALSE(start({authorized, denied, authorized, authorized})
                     .flows()
                     .permissionsFlow()
                     .hasRequiredStartupPermissions());
}

TEST_F(AppModelTest, UsageAccessGate)
{
    const PendingUsageIntent overlay{PendingUsageIntent::ShowOverlay{}};
    const PendingUsageIntent record{PendingUsageIntent::StartRecording{CaptureMode::region}};

    // Accessibility missing: the guide, even when signed in; nothing remembered.
    auto missing = start({authorized, denied, authorized, authorized});
    // Signing in first shows that the permission check does not depend on the account: the request
    // is still refused.
    signIn(*missing);
    EXPECT_FALSE(missing.flows().accountGate().requestUsageAccess(overlay));
    EXPECT_TRUE(missing->settingsStore().value("frambolt.permissions.setup.forceShow").toBool());
    EXPECT_FALSE(missing.flows().accountGate().pendingUsageIntent());

    // Signed out: the gate, the intent remembered and replaced by the next one; a call
    // without an intent keeps it.
    auto signedOut = start();
    signedOut->accountSession().applyAuthState(
        {FramboltAuthStatus::signedOut(), std::nullopt, std::nullopt});
    int forward = 0;
    QObject::connect(&signedOut.flows().accountGate(), &AccountGate::mainWindowRequested,
                     [&] { ++forward; });
    // This first refusal presents the gate and asks for the main window once. The counter is read
    // before the next request, so the 1 belongs to this call alone.
    EXPECT_FALSE(signedOut.flows().accountGate().requestUsageAccess(overlay));
    EXPECT_TRUE(signedOut.flows().accountGate().isAuthenticationGatePresented());
    EXPECT_EQ(forward, 1);
    EXPECT_FALSE(signedOut.flows().accountGate().requestUsageAccess(record));
    EXPECT_EQ(signedOut.flows().accountGate().pendingUsageIntent(), record);
    // Passing no intent means "show the gate", not "forget what was asked for", so the recording
    // request stays pending.
    EXPECT_FALSE(signedOut.flows().accountGate().requestUsageAccess(std::nullopt));
    EXPECT_EQ(signedOut.flows().accountGate().pendingUsageIntent(), record);
    EXPECT_TRUE(signedOut->appLog().logs().front().endsWith("] Showing sign-in gate"));

    // Signed in: go ahead, nothing changes.
    signIn(*signedOut);
    EXPECT_TRUE(signedOut.flows().accountGate().requestUsageAccess(overlay));
    // Being let through does not consume the pending intent. The earlier recording request is
    // still there although the overlay was what was asked for now.
    EXPECT_EQ(signedOut.flows().accountGate().pendingUsageIntent(), record);
}

TEST_F(AppModelTest, AccountDisplayTexts)
{
    // Nobody is signed in yet, so each text has to come from its fallback: no email, the free plan
    // and that plan's limit of 50k.
    auto model = start();
    EXPECT_EQ(accountEmailDisplay(model->accountSession().authenticatedUser()),
              "Email unavailable");
    EXPECT_EQ(accountPlanDisplay(model->accountSession().userProfile()), "Free");
    EXPECT_EQ(accountAIUsageDisplay(model->accountSession().effectiveUsageSummary()), "0 / 50k");
    EXPECT_FALSE(model->accountSession().isAITokenLimitReached());
    EXPECT_EQ(accountAIResetPlanDisplay(model->accountSession().userProfile()),
              "Monthly on the first day of the month");
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // Going to day 1 before adding the month means addMonths never has to shorten the date, and
    // December rolls over into January of the next year. For 31 January this gives 1 February at
    // 00:00 UTC.
    const QDateTime nextMonth(QDate(today.year(), today.month(), 1).addMonths(1), QTime(0, 0),
                              QTimeZone::utc());
    EXPECT_EQ(accountAITokenResetDescription(model->accountSession().userProfile()),
              "Tokens reset on the first day of each month. Next reset: " +
                  aiResetDateText(nextMonth) + ".");

    // An email made only of white space counts as missing, just like no email at all.
    signIn(*model, QStringLiteral("  \n"));
    EXPECT_EQ(accountEmailDisplay(model->accountSession().authenticatedUser()),
              "Email unavailable");
    FramboltUserProfile pro;
    pro.subscriptionPlan = QStringLiteral("pro");
    // The email is trimmed for display. No usage summary has been set so far, so the limit shown
    // follows the profile's plan and rises from 50k to 1M.
    signIn(*model, QStringLiteral(" me@example.org "), pro);
    EXPECT_EQ(accountEmailDisplay(model->accountSession().authenticatedUser()), "me@example.org");
    EXPECT_EQ(accountPlanDisplay(model->accountSession().userProfile()), "Pro");
    EXPECT_EQ(accountAIUsageDisplay(model->accountSession().effectiveUsageSummary()), "0 / 1M");

    // A loaded summary wins over the plan's limit; equal counts as reached.
    model->accountSession().setAIUsageSummary(FramboltAIUsageSummary{12'345, 12'345});
    EXPECT_EQ(accountAIUsageDisplay(model->accountSession().effectiveUsageSummary()),
              "12.3k / 12.3k");
    EXPECT_TRUE(model->accountSession().isAITokenLimitReached());
}

TEST_F(AppModelTest, CredentialsFallBackToTheEnvironment)
{
    QProcessEnvironment environment;
    // Values from the environment are trimmed, so this resolves to "env-openai". The blank Gemini
    // variable below is treated as unset and resolves to nothing rather than to an empty key.
    environment.insert("OPENAI_API_KEY", "  env-openai ");
    environment.insert("FRAMBOLT_GEMINI_API_KEY", "   ");
    // A token for one service does not stand in for another: with only this one set, the YouTube
    // token stays empty.
    environment.insert("FRAMBOLT_X_ACCESS_TOKEN", "env-x");
    auto model = start(PermissionSnapshot::allAuthorized(), environment);
    EXPECT_EQ(model->preferences().resolvedOpenAIAPIKey(), "env-openai");
    EXPECT_EQ(model->preferences().resolvedGeminiAPIKey(), std::nullopt);
    EXPECT_EQ(model->preferences().resolvedYouTubeAccessToken(), std::nullopt);
    // A saved key that is blank does not hide the environment's key. Only a key with real content
    // takes precedence, and it is trimmed as well, so " own " becomes "own".
    model->preferences().setOpenAIAPIKey("  \t");
    EXPECT_EQ(model->preferences().resolvedOpenAIAPIKey(), "env-openai");
    model->preferences().setOpenAIAPIKey(" own ");
    EXPECT_EQ(model->preferences().resolvedOpenAIAPIKey(), "own");
}

TEST_F(AppModelTest, BackendAvailabilityNeedsASignInAndACloudConfiguration)
{
    auto model = start();
    signIn(*model);
    // The user is signed in, so what rules the backend out here is the cloud configuration:
    // without it there is no base URL to call.
    EXPECT_EQ(model->accountSession().resolvedFirebaseFunctionsBaseURL(), std::nullopt);
    EXPECT_FALSE(model->accountSession().canUseFramboltAIBackend());
    EXPECT_FALSE(model->accountSession().isGoogleSignInAvailable());

    // In preview mode the availability given in the options is what gets reported, with no cloud
    // configuration and nobody signed in.
    AppModelOptions options = modelOptions(secrets);
    options.previewMode = true;
    options.previewGoogleSignInAvailability = true;
    EXPECT_TRUE(AppModel(options).accountSession().isGoogleSignInAvailable());
}

TEST_F(AppModelTest, UpdateOfferFollowsReleaseRankAndSkip)
{
    AppModelOptions options = modelOptions(secrets);
    // These two entries are the running version and build that published releases are ranked
    // against.
    options.infoDictionary = {{"CFBundleShortVersionString", "1.2.3"}, {"CFBundleVersion", "40"}};
    test::ModelAndFlows app(options);
    AppModel& model = app.model();
    // Version and build both equal the running 1.2.3 (40), so there is nothing to offer. Below,
    // build 41 of the same version is enough for an offer, because the build breaks the tie.
    model.appUpdates().setLatestPublishedRelease(FramboltAppRelease{"r1", "1.2.3", 40});
    EXPECT_FALSE(model.appUpdates().availableUpdateRelease());
    model.appUpdates().setLatestPublishedRelease(FramboltAppRelease{"r2", "1.2.3", 41});
    EXPECT_TRUE(model.appUpdates().availableUpdateRelease());
    EXPECT_TRUE(model.appUpdates().visibleOverlayUpdateRelease());
    // Skipping hides the offer, remembers it and logs once; with nothing offered it does
    // nothing.
    model.appUpdates().skipVisibleUpdateRelease();
    EXPECT_FALSE(model.appUpdates().visibleOverlayUpdateRelease());
    EXPECT_EQ(model.settingsStore().value("frambolt.updates.skippedReleaseID").toString(), "r2");
    EXPECT_TRUE(model.appLog().logs().front().endsWith("] Skipped update banner for v1.2.3 (41)"));
    // After the skip no offer is visible, so the second call must leave the log at this length.
    const qsizetype lines = model.appLog().logs().size();
    model.appUpdates().skipVisibleUpdateRelease();
    EXPECT_EQ(model.appLog().logs().size(), lines);
    // A new model from the same options stands in for a restart and picks up the skipped id from
    // the settings store.
    AppModel restarted(options);
    // Version parts compare as numbers: 1.10 is newer than 1.2.3 because 10 is greater than 2,
    // although as text it would sort lower. The skip goes by release id, so "r2" stays hidden
    // despite its new version.
    restarted.appUpdates().setLatestPublishedRelease(FramboltAppRelease{"r2", "1.10", 0});
    EXPECT_TRUE(restarted.appUpdates().availableUpdateRelease());
    EXPECT_FALSE(restarted.appUpdates().visibleOverlayUpdateRelease());
}

TEST_F(AppModelTest, ADemoProjectReachesTheAIFunctionsOnlyThroughAConfiguredURL)
{
    QProcessEnvironment environment;
    environment.insert("FRAMBOLT_FIREBASE_API_KEY", "local-key");
    environment.insert("FRAMBOLT_FIREBASE_AUTH_DOMAIN", "demo-frambolt.firebaseapp.com");
    environment.insert("FRAMBOLT_FIREBASE_PROJECT_ID", "demo-frambolt");
    environment.insert("FRAMBOLT_FIREBASE_STORAGE_BUCKET", "demo-frambolt.appspot.com");
    environment.insert("FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "1");
    environment.insert("FRAMBOLT_FIREBASE_APP_ID", "1:1:web:1");
    auto local = start(PermissionSnapshot::allAuthorized(), environment);
    signIn(*local);
    // All the project variables are set and the user is signed in, yet no functions address is
    // derived from a demo project id.
    EXPECT_EQ(local->accountSession().resolvedFirebaseFunctionsBaseURL(), std::nullopt);
    EXPECT_FALSE(local->accountSession().canUseFramboltAIBackend());

    environment.insert("FRAMBOLT_FIREBASE_FUNCTIONS_URL",
                       "http://127.0.0.1:5001/demo-frambolt/us-central1");
    auto emulated = start(PermissionSnapshot::allAuthorized(), environment);
    signIn(*emulated);
    // The configured URL gains a trailing slash. Without it, resolving a relative name against the
    // URL would replace "us-central1" instead of going below it.
    EXPECT_EQ(emulated->accountSession().resolvedFirebaseFunctionsBaseURL(),
              QUrl("http://127.0.0.1:5001/demo-frambolt/us-central1/"));
    EXPECT_TRUE(emulated->accountSession().canUseFramboltAIBackend());
}

TEST_F(AppModelTest, CaptionInstructionsAndCleanUpOptions)
{
    auto model = start();
    // The entries are split at commas and trimmed, and empty ones are dropped. "Frambolt" and
    // "frambolt" differ only in case, so the first spelling is kept and two entries remain:
    // Frambolt and Xvfb.
    model->preferences().setCaptionDictionary("Frambolt,\nframbolt , Xvfb,,  ");
    EXPECT_EQ(model->preferences().resolvedCaptionGenerationInstructions(),
              kDefaultCaptionPrompt +
                  "\n\nUse these exact spellings for close phonetic matches in the transcript:\n"
                  "- Frambolt\n- Xvfb");
    model->preferences().setCleanvoiceKeepMusic(true);
    EXPECT_TRUE(model->preferences().cleanvoiceOptions().keepMusic);
    // Keeping music depends on noise removal, so turning the removal off also clears the keepMusic
    // set just above.
    model->preferences().setCleanvoiceRemoveBackgroundNoise(false);
    EXPECT_FALSE(model->preferences().cleanvoiceOptions().keepMusic);
    EXPECT_FALSE(model->preferences().cleanvoiceOptions().removeBackgroundNoise);
}

} // namespace
} // namespace frambolt
