#pragma once

#include "app/support/test_toasts.h"

// Stand-ins for the flows a window commands, for the tests that check only the window's side:
// each keeps what it was asked and answers as the test sets it. The flows themselves are
// tested against the window in tests/app/flows/.

#include "app/flows/account/permission_guide.h"
#include "app/flows/account/usage_access.h"
#include "app/flows/capture/capture_control.h"
#include "app/flows/permissions/permission_status.h"
#include "app/flows/recording/cursor_image_choice.h"
#include "app/flows/recording/recording_control.h"
#include "app/model/account/account_session.h"
#include "app/model/ai_access_port.h"
#include "app/model/app_model.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/editor/editor_window.h"

#include <set>
#include <vector>

namespace frambolt::test {

// Lets every request through while `open`, and counts them.
class OpenUsageAccess final : public UsageAccess {
public:
    bool open = true;
    int requests = 0;
    bool requestUsageAccess(const std::optional<PendingUsageIntent>&) override
    {
        ++requests;
        return open;
    }
};

// The recording flags as the test sets them; each set says the flags changed, as the capture
// flow does. Escape is counted.
class RecordingFlags final : public CaptureControl {
public:
    int escapes = 0;
    const RecordingState& recordingState() const override { return m_state; }
    void setRecordingFlag(bool RecordingState::*flag, bool value)
    {
        m_state.*flag = value;
        emit recordingStateChanged();
    }
    bool shouldCancelPendingCapturePreparation() const override
    {
        return m_state.isPreparingRecordingStart;
    }
    void handleEscapeKeyPress() override { ++escapes; }

private:
    RecordingState m_state;
};

// Keeps the selections and stops asked for (each ends at once) and answers the devices in
// `missing` as missing.
class RecordingRequests final : public RecordingControl {
public:
    std::vector<CaptureMode> selections;
    int stops = 0;
    int deviceRefreshes = 0;
    std::set<RecordingDevice> missing;
    void startCaptureSelectionFlow(CaptureMode mode, Done done) override
    {
        selections.push_back(mode);
        if (done)
            done();
    }
    void stopRecording(Done done) override
    {
        ++stops;
        if (done)
            done();
    }
    void refreshMissingDevices() override { ++deviceRefreshes; }
    bool isDeviceMissing(RecordingDevice device) const override { return missing.contains(device); }
};

// Counts the cursor image's commands.
class CursorImageRequests final : public CursorImageChoice {
public:
    int chosen = 0;
    int cleared = 0;
    void chooseRecordingCursorCustomImage() override { ++chosen; }
    void clearRecordingCursorCustomImage() override { ++cleared; }
};

// Counts the permission guide's openings.
class PermissionGuideRequests final : public PermissionGuide {
public:
    int shown = 0;
    void showPermissionSetupGuide() override { ++shown; }
};

// The permissions as the test sets them; each set says they changed, as the permissions flow
// does.
class FixedPermissionStatus final : public PermissionStatus {
public:
    explicit FixedPermissionStatus(PermissionSnapshot snapshot = {}) : m_snapshot(snapshot) {}
    const PermissionSnapshot& permissions() const override { return m_snapshot; }
    void setPermissions(PermissionSnapshot snapshot)
    {
        m_snapshot = snapshot;
        emit permissionsChanged();
    }

private:
    PermissionSnapshot m_snapshot;
};

// What the recording bar commands, stood in for.
struct RecordingBarFlows {
    OpenUsageAccess gate;
    RecordingFlags capture;
    RecordingRequests recording;
    CursorImageRequests cursorImage;
};

// The bar's parts: the model's own, and `flows` for the flows.
inline RecordingBarParts recordingBarParts(AppModel& model, RecordingBarFlows& flows)
{
    return {model.preferences(),   model.captureSources(), model.settingsStore(),
            model.appUpdates(),    model.appLog(),         flows.gate,
            flows.capture,         flows.recording,        flows.cursorImage,
            model.accountSession()};
}

// What an editor window follows and commands, stood in for.
struct EditorWindowFlows {
    RecordingFlags capture;
    PermissionGuideRequests guide;
};

// An editor window's parts: the model's own, and `flows` for the flows.
inline EditorWindowParts editorWindowParts(AppModel& model, EditorWindowFlows& flows)
{
    return {{model.accountSession(), model.aiUsageRecording(), model.preferences(), model.appLog()},
            makeAIAccess(model),
            model.settingsStore(),
            flows.capture,
            flows.guide,
            nullptr,
            &testToasts()};
}

} // namespace frambolt::test
