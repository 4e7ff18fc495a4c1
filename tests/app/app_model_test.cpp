/*
 * Exercises the application model without a user interface: start-up, the log, permissions, the
 * sign-in gate, account texts, credentials, update offers and caption settings. Tests build a
 * model from prepared options, push authentication states or settings into it directly, and read
 * the answers back. Models started within one test share the temporary home and the secret store,
 * which is how values kept from one start to the next are checked.
 */
#include "app/app_model.h"
#include "app_model_test_support.h"
#include "permission_shorthands.h"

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
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();

    // Each call builds a separate model. The defaults grant every permission and pass an empty
    // environment, so a test states only what it wants to differ.
    std::unique_ptr<AppModel>
    start(PermissionSnapshot permissions = PermissionSnapshot::allAuthorized(),
          QProcessEnvironment environment = {})
    {
        AppModelOptions options = modelOptions(secrets, permissions);
        options.environment = std::move(environment);
        return std::make_unique<AppModel>(std::move(options));
    }

    // Applies a signed-in state directly, so no sign-in flow runs. Without a profile the user has
    // no subscription plan.
    static void signIn(AppModel& model, std::optional<QString> email = QStringLiteral("a@b.c"),
                       std::optional<FramboltUserProfile> profile = std::nullopt)
    {
        model.applyAuthState({FramboltAuthStatus::signedIn(),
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
    // The comparison covers the full list, so adding, removing or moving a service means updating
    // it here too.
    EXPECT_EQ(names, (QStringList{"PermissionsService", "AuthService", "FramboltAIUsageService",
                                  "FramboltAppUpdateService", "ScreenCaptureService",
                                  "CameraCaptureService", "VideoOptimizationService",
                                  "MediaDeviceService", "DesktopIconService", "MouseTraceRecorder",
                                  "GeminiService", "NanoBananaService", "ZelProjectService",
                                  "ToastService", "RecordingSelectionHUDService", "SoundCueService",
                                  "EscapeHotKeyService"}));
    // Observation has already begun, yet the status stays at loading until a state is applied.
    // Tests that need a signed-out user therefore have to apply that state themselves.
    EXPECT_EQ(model->authStatus(), FramboltAuthStatus::loading());
    EXPECT_TRUE(model->hasStartedObservingAuthState());
    ASSERT_EQ(model->logs().size(), 1);
    EXPECT_TRUE(model->logs().front().endsWith("] Frambolt initialized"));
    EXPECT_TRUE(model->services().screenCaptureService->onRecordingStoppedExternally != nullptr);
}

TEST_F(AppModelTest, AppendLogPutsTimeStampedLinesNewestFirst)
{
    auto model = start();
    int changes = 0;
    QObject::connect(model.get(), &AppModel::logsChanged, [&] { ++changes; });
    model->appendLog("first");
    model->appendLog("second [x]");
    EXPECT_EQ(changes, 2);
    // The pattern is anchored at both ends: nothing but the time may come before the message, and
    // brackets inside the message are kept as they are.
    const QRegularExpression line(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] second \\[x\\]$"));
    EXPECT_TRUE(line.match(model->logs().at(0)).hasMatch()) << model->logs().at(0).toStdString();
    EXPECT_TRUE(model->logs().at(1).endsWith("] first"));
}

TEST_F(AppModelTest, GrantedScreenPermissionIsRememberedAcrossADeniedStart)
{
    const PermissionSnapshot noScreen{denied, authorized, denied, denied};
    // Looks for the key itself, not its value: a start without the permission must not write it at
    // all. The temporary model is gone before the next one starts.
    EXPECT_FALSE(
        start(noScreen)->settingsStore().contains("frambolt.permissions.screen.wasAuthorized"));
    // The model is dropped at once. It is started only so that the granted permission gets stored.
    start();
    auto later = start(noScreen);
    // The live permission and the remembered one are separate: the first follows the current
    // snapshot, while the second stays true once granted.
    EXPECT_EQ(later->permissions().screen, denied);
    EXPECT_TRUE(later->settingsStore().value("frambolt.permissions.screen.wasAuthorized").toBool());
}

TEST_F(AppModelTest, SessionChecks)
{
    // The last two permissions are denied here and the start-up check still passes. The final
    // check denies the second one and fails although the other three are granted.
    auto model = start({authorized, authorized, denied, denied});
    EXPECT_TRUE(model->hasRequiredStartupPermissions());
    // A signed-in status without a user is not enough for a session.
    model->applyAuthState({FramboltAuthStatus::signedIn(), std::nullopt, std::nullopt});
    EXPECT_FALSE(model->hasAuthenticatedSession());
    signIn(*model);
    EXPECT_TRUE(model->hasAuthenticatedSession());
    EXPECT_FALSE(
        start({authorized, denied, authorized, authorized})->hasRequiredStartupPermissions());
}

TEST_F(AppModelTest, UsageAccessGate)
{
    // Two different intents, so that replacing the pending one can be told apart from keeping it.
    const PendingUsageIntent overlay{PendingUsageIntent::ShowOverlay{}};
    const PendingUsageIntent record{PendingUsageIntent::StartRecording{CaptureMode::region}};

    // Accessibility missing: the guide, even when signed in; nothing remembered.
    auto missing = start({authorized, denied, authorized, authorized});
    // With the user signed in, the refusal below can come only from the missing permission.
    signIn(*missing);
    EXPECT_FALSE(missing->requestUsageAccess(overlay));
    EXPECT_TRUE(missing->settingsStore().value("frambolt.permissions.setup.forceShow").toBool());
    EXPECT_FALSE(missing->pendingUsageIntent());

    // Signed out: the gate, the intent remembered and replaced by the next one; a call
    // without an intent keeps it.
    auto signedOut = start();
    signedOut->applyAuthState({FramboltAuthStatus::signedOut(), std::nullopt, std::nullopt});
    int forward = 0;
    QObject::connect(signedOut.get(), &AppModel::mainWindowRequested, [&] { ++forward; });
    EXPECT_FALSE(signedOut->requestUsageAccess(overlay));
    EXPECT_TRUE(signedOut->isAuthenticationGatePresented());
    EXPECT_EQ(forward, 1);
    // The second intent takes the place of the first, so only the latest request is remembered.
    EXPECT_FALSE(signedOut->requestUsageAccess(record));
    EXPECT_EQ(signedOut->pendingUsageIntent(), record);
    EXPECT_FALSE(signedOut->requestUsageAccess(std::nullopt));
    EXPECT_EQ(signedOut->pendingUsageIntent(), record);
    EXPECT_TRUE(signedOut->logs().front().endsWith("] Showing sign-in gate"));

    // Signed in: go ahead, nothing changes.
    signIn(*signedOut);
    EXPECT_TRUE(signedOut->requestUsageAccess(overlay));
    // The granted call neither stores its own intent nor clears the older one, so the pending
    // intent is still the recording.
    EXPECT_EQ(signedOut->pendingUsageIntent(), record);
}

TEST_F(AppModelTest, AccountDisplayTexts)
{
    auto model = start();
    // No user has been applied yet, so the texts show their fallbacks and the limit of the free
    // plan.
    EXPECT_EQ(model->accountEmailDisplay(), "Email unavailable");
    EXPECT_EQ(model->accountPlanDisplay(), "Free");
    EXPECT_EQ(model->accountAIUsageDisplay(), "0 / 50k");
    EXPECT_FALSE(model->isAITokenLimitReached());
    EXPECT_EQ(model->accountAIResetPlanDisplay(), "Monthly on the first day of the month");
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // Going to the first day before adding a month avoids the shortening that addMonths applies to
    // long months, and December rolls over into January. The month is taken in UTC, which can
    // differ from the local one around midnight.
    const QDateTime nextMonth(QDate(today.year(), today.month(), 1).addMonths(1), QTime(0, 0),
                              QTimeZone::utc());
    EXPECT_EQ(model->accountAITokenResetDescription(),
              "Tokens reset on the first day of each month. Next reset: " +
                  AppModel::aiResetDateText(nextMonth) + ".");

    // An address made only of white space counts as missing, while the padded one below is shown
    // trimmed.
    signIn(*model, QStringLiteral("  \n"));
    EXPECT_EQ(model->accountEmailDisplay(), "Email unavailable");
    FramboltUserProfile pro;
    pro.subscriptionPlan = QStringLiteral("pro");
    signIn(*model, QStringLiteral(" me@example.org "), pro);
    EXPECT_EQ(model->accountEmailDisplay(), "me@example.org");
    EXPECT_EQ(model->accountPlanDisplay(), "Pro");
    EXPECT_EQ(model->accountAIUsageDisplay(), "0 / 1M");

    // A loaded summary wins over the plan's limit; equal counts as reached.
    model->setAIUsageSummary(FramboltAIUsageSummary{12'345, 12'345});
    // 12,345 is shown in thousands with one decimal, as 12.3k. The pro profile is still applied,
    // so a limit other than 1M can come only from the summary.
    EXPECT_EQ(model->accountAIUsageDisplay(), "12.3k / 12.3k");
    EXPECT_TRUE(model->isAITokenLimitReached());
}

TEST_F(AppModelTest, CredentialsFallBackToTheEnvironment)
{
    // Covers the three cases of a variable: padded, blank and absent. The padded one is trimmed,
    // and the other two give no credential.
    QProcessEnvironment environment;
    environment.insert("OPENAI_API_KEY", "  env-openai ");
    environment.insert("FRAMBOLT_GEMINI_API_KEY", "   ");
    environment.insert("FRAMBOLT_X_ACCESS_TOKEN", "env-x");
    auto model = start(PermissionSnapshot::allAuthorized(), environment);
    EXPECT_EQ(model->resolvedOpenAIAPIKey(), "env-openai");
    EXPECT_EQ(model->resolvedGeminiAPIKey(), std::nullopt);
    EXPECT_EQ(model->resolvedYouTubeAccessToken(), std::nullopt);
    // A blank stored key does not hide the one from the environment. Only a key with content takes
    // over, and it is trimmed as well.
    model->setOpenAIAPIKey("  \t");
    EXPECT_EQ(model->resolvedOpenAIAPIKey(), "env-openai");
    model->setOpenAIAPIKey(" own ");
    EXPECT_EQ(model->resolvedOpenAIAPIKey(), "own");
}

TEST_F(AppModelTest, BackendAvailabilityNeedsASignInAndACloudConfiguration)
{
    auto model = start();
    signIn(*model);
    // The user is signed in, so the refusal below comes from the missing base URL.
    EXPECT_EQ(model->resolvedFirebaseFunctionsBaseURL(), std::nullopt);
    EXPECT_FALSE(model->canUseFramboltAIBackend());
    EXPECT_FALSE(model->isGoogleSignInAvailable());

    AppModelOptions options = modelOptions(secrets);
    options.previewMode = true;
    // In preview mode the availability is supplied by the options, so it is true here without any
    // cloud configuration.
    options.previewGoogleSignInAvailability = true;
    EXPECT_TRUE(AppModel(options).isGoogleSignInAvailable());
}

TEST_F(AppModelTest, UpdateOfferFollowsReleaseRankAndSkip)
{
    AppModelOptions options = modelOptions(secrets);
    options.infoDictionary = {{"CFBundleShortVersionString", "1.2.3"}, {"CFBundleVersion", "40"}};
    AppModel model(options);
    // The same version and the same build are not an update. With equal versions the build
    // decides, so 41 is offered over 40.
    model.setLatestPublishedRelease(FramboltAppRelease{"r1", "1.2.3", 40});
    EXPECT_FALSE(model.availableUpdateRelease());
    model.setLatestPublishedRelease(FramboltAppRelease{"r2", "1.2.3", 41});
    EXPECT_TRUE(model.availableUpdateRelease());
    EXPECT_TRUE(model.visibleOverlayUpdateRelease());
    // The skip is written straight to the settings and checked on a second model, so it has to
    // carry over from one to the other.
    model.settingsStore().setValue("frambolt.updates.skippedReleaseID", "r2");
    AppModel restarted(options);
    // Version parts compare as numbers: 10 is above 2, so 1.10 outranks 1.2.3 although it would
    // sort lower as text. The version also goes before the build, so build 0 does not matter. The
    // skip hides only the overlay's offer, and the release still counts as available.
    restarted.setLatestPublishedRelease(FramboltAppRelease{"r2", "1.10", 0});
    EXPECT_TRUE(restarted.availableUpdateRelease());
    EXPECT_FALSE(restarted.visibleOverlayUpdateRelease());
}

TEST_F(AppModelTest, CaptionInstructionsAndCleanUpOptions)
{
    auto model = start();
    // The commas make five pieces. The second repeats the first once trimmed and compared without
    // regard to case, and the last two are blank, which leaves Frambolt in its first spelling and
    // Xvfb.
    model->setCaptionDictionary("Frambolt,\nframbolt , Xvfb,,  ");
    EXPECT_EQ(model->resolvedCaptionGenerationInstructions(),
              kDefaultCaptionPrompt +
                  "\n\nUse these exact spellings for close phonetic matches in the transcript:\n"
                  "- Frambolt\n- Xvfb");
    model->setCleanvoiceKeepMusic(true);
    EXPECT_TRUE(model->cleanvoiceOptions().keepMusic);
    // Turning off noise removal also turns off keeping the music in the resulting options,
    // although that setting was just switched on.
    model->setCleanvoiceRemoveBackgroundNoise(false);
    EXPECT_FALSE(model->cleanvoiceOptions().keepMusic);
    EXPECT_FALSE(model->cleanvoiceOptions().removeBackgroundNoise);
}

} // namespace
} // namespace frambolt
