// The model's parts: each works on its own stores, and a change made through a part is the
// model's state and raises the model's signal.
#include "app/app_model.h"
#include "app/model/app_preferences.h"
#include "../app_model_test_support.h"

#include "support/temp_home.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::modelOptions;

// The one in-memory secret store is shared by whatever a test builds, so a key saved through one
// object can be read back through another.
class AppModelPartsTest : public test::TempHomeTest {
protected:
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
};

// A first AppPreferences writes and is destroyed at the end of the inner block. A second one over
// the same three stores then reads, so the values can only have come from the stores and not from
// the first object's memory.
TEST_F(AppModelPartsTest, PreferencesRoundTripWithoutTheModel)
{
    const auto settings = SettingsStore::isolated();
    const auto legacy = SettingsStore::isolated();
    {
        AppPreferences preferences(*settings, *legacy, *secrets, QProcessEnvironment());
        preferences.setCapturePreference(&CapturePreferences::frameRate,
                                         RecordingFrameRate::fps30);
        preferences.setOpenAIAPIKey(QStringLiteral("sk-part"));
    }
    AppPreferences reloaded(*settings, *legacy, *secrets, QProcessEnvironment());
    // The checks below read saved values, so this explicit load has to come before them.
    reloaded.loadPersistedPreferences();
    EXPECT_EQ(reloaded.capturePreferences().frameRate, RecordingFrameRate::fps30);
    EXPECT_EQ(reloaded.aiPreferences().openAIAPIKey, "sk-part");
    // The key went to the secret store, never to a settings file.
    EXPECT_FALSE(settings->contains(QStringLiteral("frambolt.pref.openAIAPIKey")));
}

TEST_F(AppModelPartsTest, ChangesThroughAPartAreTheModelsStateAndSignals)
{
    AppModel model(modelOptions(secrets));

    // QSignalSpy counts only what is emitted after it is constructed. Each spy here is therefore
    // created just before its change, and its count of 1 belongs to that step alone.
    QSignalSpy logs(&model, &AppModel::logsChanged);
    model.appLog().append(QStringLiteral("from the part"));
    EXPECT_EQ(logs.count(), 1);
    EXPECT_TRUE(model.logs().front().endsWith(QLatin1String("from the part")));

    QSignalSpy capture(&model, &AppModel::capturePreferencesChanged);
    model.preferences().setCapturePreference(&CapturePreferences::includeCamera, true);
    EXPECT_EQ(capture.count(), 1);
    EXPECT_TRUE(model.capturePreferences().includeCamera);

    QSignalSpy permissions(&model, &AppModel::permissionsChanged);
    // A default-constructed snapshot does not meet the startup requirement, and the model's own
    // answer shows that it took the part's value.
    model.permissionsFlow().setPermissions(PermissionSnapshot{});
    EXPECT_EQ(permissions.count(), 1);
    EXPECT_FALSE(model.hasRequiredStartupPermissions());

    QSignalSpy updates(&model, &AppModel::updatesChanged);
    model.appUpdates().applyObservedAppReleases({{"r1", "99.0", 1}});
    EXPECT_EQ(updates.count(), 1);
    EXPECT_EQ(model.latestPublishedRelease()->id, "r1");

    QSignalSpy gate(&model, &AppModel::gateChanged);
    QSignalSpy mainWindow(&model, &AppModel::mainWindowRequested);
    // This single call has to raise two signals, each exactly once: the gate's state changes and
    // the main window is asked for.
    model.accountGate().showLogsWindow();
    EXPECT_EQ(gate.count(), 1);
    EXPECT_EQ(mainWindow.count(), 1);
    EXPECT_TRUE(model.isLogsWindowPresented());

    QSignalSpy recording(&model, &AppModel::recordingStateChanged);
    // The setter takes a pointer to member, so the flag to change is named by its field. Setting
    // isCapturing alone is enough to give Escape something to cancel.
    model.captureFlow().setRecordingFlag(&RecordingState::isCapturing, true);
    EXPECT_EQ(recording.count(), 1);
    EXPECT_TRUE(model.hasActiveEscapeCancellationAction());
}

} // namespace
} // namespace frambolt
