#include "app/windows/shell/application_startup.h"

#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/windows/capture/capture_overlay_panel_manager.h"
#include "core/main_thread_check.h"

#include <QPointer>
#include <QTimer>

namespace frambolt {

namespace {
const QString kForceShowKey = QStringLiteral("frambolt.permissions.setup.forceShow");
} // namespace

ApplicationStartup::ApplicationStartup(AppFlows& flows, CaptureOverlayPanelManager& overlay,
                                       QObject* parent)
    : QObject(parent), m_flows(flows), m_model(flows.model()), m_overlay(overlay)
{
}

void ApplicationStartup::performStartupIfNeeded(const std::function<void()>& beforeTask)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_hasCompletedStartup)
        return;
    m_hasCompletedStartup = true;
    if (beforeTask)
        beforeTask();
    QTimer::singleShot(0, this, &ApplicationStartup::runStartupTask);
}

void ApplicationStartup::runStartupTask()
{
    if (settings_reading::boolReading(m_model.settingsStore().value(kForceShowKey))) {
        // The guide opens at once: no probing, no waiting for the account.
        m_flows.accountGate().showPermissionSetupGuide();
        finish(Outcome::permissionGuide);
        return;
    }
    m_flows.permissionsFlow().resolveStartupPermissionsIfNeeded();
    QPointer<ApplicationStartup> self(this);
    m_model.accountSession().waitForInitialAuthStateResolution([self] {
        if (self)
            self->decide();
    });
}

void ApplicationStartup::decide()
{
    if (!m_flows.permissionsFlow().hasRequiredStartupPermissions()) {
        m_flows.accountGate().showPermissionSetupGuide();
        finish(Outcome::permissionGuide);
    } else if (m_model.accountSession().hasAuthenticatedSession()) {
        m_overlay.show();
        finish(Outcome::recordingBar);
    } else {
        m_flows.accountGate().presentAuthenticationGate(std::nullopt);
        finish(Outcome::signInGate);
    }
}

void ApplicationStartup::finish(Outcome outcome)
{
    m_outcome = outcome;
    emit decided(outcome);
}

} // namespace frambolt
