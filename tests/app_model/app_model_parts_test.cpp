// The model's parts: each works on its own stores, and a change made through a part is the
// model's state and raises that part's signal.
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/model/state/app_preferences.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::modelOptions;

// Counts the emissions of one of a part's signals.
template <typename Part, typename Signal>
std::shared_ptr<int> countEmissions(Part& part, Signal signal)
{
    // The counter is shared between the caller and the connected lambda, so an emission after the
    // caller has let go still has a valid target. Counting starts with this call; earlier
    // emissions are not included.
    auto count = std::make_shared<int>(0);
    QObject::connect(&part, signal, [count] { ++*count; });
    return count;
}

class AppModelPartsTest : public test::TempHomeTest {
protected:
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
};

TEST_F(AppModelPartsTest, PreferencesRoundTripWithoutTheModel)
{
    const auto settings = SettingsStore::isolated();
    const auto legacy = SettingsStore::isolated();
    {
        // The inner scope destroys this object before the reload, so the second one can get its
        // values only from the stores.
        AppPreferences preferences(*settings, *legacy, *secrets, QProcessEnvironment());
        // 30 fps differs from the initial 60, so reading it back proves that the value was really
        // stored.
        preferences.setCapturePreference(&CapturePreferences::frameRate, RecordingFrameRate::fps30);
        preferences.setOpenAIAPIKey(QStringLiteral("sk-part"));
    }
    AppPreferences reloaded(*settings, *legacy, *secrets, QProcessEnvironment());
    // Loading is a step of its own here; the values are checked only after it.
    reloaded.loadPersistedPreferences();
    EXPECT_EQ(reloaded.capturePreferences().frameRate, RecordingFrameRate::fps30);
    EXPECT_EQ(reloaded.aiPreferences().openAIAPIKey, "sk-part");
    // The key went to the secret store, never to a settings file.
    EXPECT_FALSE(settings->contains(QStringLiteral("frambolt.pref.openAIAPIKey")));
}

// Each block connects its counter just before one change and expects exactly 1, so both a missing
// and a doubled signal fail.
TEST_F(AppModelPartsTest, ChangesThroughAPartAreTheModelsStateAndThePartsSignals)
{
    test::ModelAndFlows app(modelOptions(secrets));
    AppModel& model = app.model();

    const auto logs = countEmissions(model.appLog(), &AppLog::changed);
    model.appLog().appendLog(QStringLiteral("from the part"));
    EXPECT_EQ(*logs, 1);
    // The newest line is at the front and has a prefix before the text, hence endsWith.
    EXPECT_TRUE(model.appLog().logs().front().endsWith(QLatin1String("from the part")));

    const auto capture =
        countEmissions(model.preferences(), &AppPreferences::capturePreferencesChanged);
    model.preferences().setCapturePreference(&CapturePreferences::includeCamera, true);
    EXPECT_EQ(*capture, 1);
    EXPECT_TRUE(model.preferences().capturePreferences().includeCamera);

    const auto permissions =
        countEmissions(app.permissionsFlow(), &PermissionsFlow::permissionsChanged);
    // A default snapshot grants nothing, so the signal is raised while the startup permissions
    // stay unmet.
    app.permissionsFlow().setPermissions(PermissionSnapshot{});
    EXPECT_EQ(*permissions, 1);
    EXPECT_FALSE(app.permissionsFlow().hasRequiredStartupPermissions());

    const auto updates = countEmissions(model.appUpdates(), &AppUpdates::updatesChanged);
    model.appUpdates().applyObservedAppReleases({{"r1", "99.0", 1}});
    EXPECT_EQ(*updates, 1);
    EXPECT_EQ(model.appUpdates().latestPublishedRelease()->id, "r1");

    const auto gate = countEmissions(app.accountGate(), &AccountGate::gateChanged);
    const auto mainWindow = countEmissions(app.accountGate(), &AccountGate::mainWindowRequested);
    // One call raises two signals: the gate's own change and a request for the main window.
    app.accountGate().showLogsWindow();
    EXPECT_EQ(*gate, 1);
    EXPECT_EQ(*mainWindow, 1);
    EXPECT_TRUE(app.accountGate().isLogsWindowPresented());

    const auto recording = countEmissions(app.captureFlow(), &CaptureFlow::recordingStateChanged);
    // The flag alone is enough to make Escape offer a cancellation; no real capture runs.
    app.captureFlow().setRecordingFlag(&RecordingState::isCapturing, true);
    EXPECT_EQ(*recording, 1);
    EXPECT_TRUE(app.captureFlow().hasActiveEscapeCancellationAction());
}

} // namespace
} // namespace frambolt
