/*
 * Chooses the first thing the user sees by testing in a fixed order: a stored setting that forces
 * the guide, then missing permissions, then a signed-in session, then the sign-in gate. Control
 * passes from the queued task through the account's wait to the decision, and each branch ends in
 * the same step that records and announces the outcome.
 */
#include "app/windows/shell/application_startup.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/permissions/permissions_flow.h"
#include "app/model/account/account_session.h"
#include "app/windows/capture/capture_overlay_panel_manager.h"
#include "core/main_thread_check.h"
#include "platform/settings_store.h"

#include <QPointer>
#include <QTimer>

namespace frambolt {

namespace {
const QString kForceShowKey = QStringLiteral("frambolt.permissions.setup.forceShow");
} // namespace

ApplicationStartup::ApplicationStartup(const StartupParts& parts,
                                       CaptureOverlayPanelManager& overlay, QObject* parent)
    : QObject(parent), m_parts(parts), m_overlay(overlay)
{
}

void ApplicationStartup::performStartupIfNeeded(const std::function<void()>& beforeTask)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_hasCompletedStartup)
        return;
    // Set before `beforeTask` runs, so a call made from inside it returns above instead of queuing
    // a second task.
    m_hasCompletedStartup = true;
    if (beforeTask)
        beforeTask();
    QTimer::singleShot(0, this, &ApplicationStartup::runStartupTask);
}

void ApplicationStartup::runStartupTask()
{
    if (settings_reading::boolReading(m_parts.settings.value(kForceShowKey))) {
        // The guide opens at once: no probing, no waiting for the account.
        m_parts.gate.showPermissionSetupGuide();
        finish(Outcome::permissionGuide);
        return;
    }
    m_parts.permissions.resolveStartupPermissionsIfNeeded();
    // The wait may end after this object is gone; the guarded pointer then turns the callback into
    // a no-op.
    QPointer<ApplicationStartup> self(this);
    m_parts.account.waitForInitialAuthStateResolution([self] {
        if (self)
            self->decide();
    });
}

void ApplicationStartup::decide()
{
    // Tested before the session, so a signed-in user who lacks a permission gets the guide and not
    // the bar.
    if (!m_parts.permissions.hasRequiredStartupPermissions()) {
        m_parts.gate.showPermissionSetupGuide();
        finish(Outcome::permissionGuide);
    } else if (m_parts.account.hasAuthenticatedSession()) {
        m_overlay.show();
        finish(Outcome::recordingBar);
    } else {
        m_parts.gate.presentAuthenticationGate(std::nullopt);
        finish(Outcome::signInGate);
    }
}

void ApplicationStartup::finish(Outcome outcome)
{
    // Stored before the signal, so a slot that reads `outcome()` already sees the new value.
    m_outcome = outcome;
    emit decided(outcome);
}

} // namespace frambolt
