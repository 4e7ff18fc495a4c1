#pragma once

#include "app/flows/account/account_gate.h"
#include "app/flows/capture/capture_flow.h"
#include "app/flows/permissions/permissions_flow.h"
#include "app/flows/recording/recording_cursor_image.h"
#include "app/flows/recording/recording_orchestrator.h"
#include "app/model/app_parts.h"

#include <QObject>

#include <memory>

namespace frambolt {

// The flows that drive the application model, made from its parts in this order:
//   PermissionsFlow       the privacy permissions and their refreshes
//   AccountGate           the sign-in gate and the action it interrupted
//   CaptureFlow           recording flags, Escape, finished captures
//   RecordingCursorImage  the custom image of the recording cursor
//   RecordingOrchestrator the road of a capture from the request to files and an editor
// Callers take the flow they need (`flows.accountGate().requestUsageAccess(…)`) and connect to
// its signals; what only reads or sets state goes through the model, which the maker of the
// flows owns and which outlives them.
//
// Thread contract: main thread only.
class AppFlows : public QObject {
    Q_OBJECT
public:
    explicit AppFlows(AppParts parts, QObject* parent = nullptr);
    ~AppFlows() override;

    PermissionsFlow& permissionsFlow() const { return *m_permissions; }
    AccountGate& accountGate() const { return *m_gate; }
    CaptureFlow& captureFlow() const { return *m_capture; }
    RecordingCursorImage& recordingCursorImage() const { return *m_cursorImage; }
    RecordingOrchestrator& recordingOrchestrator() const { return *m_recording; }

private:
    void createFlows();
    void connectFlows();

    AppParts m_parts;
    // Made in this order; each later one may use the earlier ones, and they go in reverse.
    std::unique_ptr<PermissionsFlow> m_permissions;
    std::unique_ptr<AccountGate> m_gate;
    std::unique_ptr<CaptureFlow> m_capture;
    std::unique_ptr<RecordingCursorImage> m_cursorImage;
    std::unique_ptr<RecordingOrchestrator> m_recording;
};

} // namespace frambolt
