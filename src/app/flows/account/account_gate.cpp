/*
 * Decides what stands between a user and a capture, namely the permission guide, the sign-in gate
 * or the logs, and resumes the interrupted action after sign-in. requestUsageAccess is the way in:
 * it answers true, or shows what is needed and, for a missing sign-in, stores the intent.
 * handleSuccessfulAuthentication is the way out: it takes that intent and turns it into a signal
 * or a call. The methods share two presentation flags, a message and the pending intent, and
 * change them before emitting gateChanged, so directly connected slots read the new state.
 */
#include "app/flows/account/account_gate.h"

#include "app/model/account/account_session.h"
#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "app/flows/permissions/permissions_flow.h"
#include "core/main_thread_check.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace frambolt {

AccountGate::AccountGate(Collaborators collaborators, QObject* parent)
    : QObject(parent), m_settings(collaborators.settings), m_log(collaborators.log),
      m_permissions(collaborators.permissions), m_preferences(collaborators.preferences),
      m_session(collaborators.session), m_presentAlert(std::move(collaborators.presentAlert))
{
}

// AppFlows connects this to AccountSession::signInSettled, whose argument arrives as `close`. The
// signal goes out even if nothing changed.
void AccountGate::settleAfterSignIn(bool close)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_gateMessage.reset();
    if (close)
        m_isAuthenticationGatePresented = false;
    emit gateChanged();
}

void AccountGate::clearAuthenticationGateMessage()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_gateMessage.reset();
    emit gateChanged();
}

void AccountGate::setAuthenticationGatePresented(bool presented)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // An unchanged value emits nothing, so setting the flag again from a gateChanged slot does not
    // loop.
    if (m_isAuthenticationGatePresented == presented)
        return;
    m_isAuthenticationGatePresented = presented;
    emit gateChanged();
}

void AccountGate::presentAuthenticationGate(const std::optional<PendingUsageIntent>& intent)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Only a given intent overwrites the stored one. If StartRecording is pending and the gate is
    // shown again with std::nullopt, StartRecording stays pending.
    if (intent)
        m_pendingIntent = intent;
    emit recordingBarHideRequested();
    m_isLogsWindowPresented = false;
    m_isAuthenticationGatePresented = true;
    m_log.appendLog(QStringLiteral("Showing sign-in gate"));
    emit gateChanged();
    emit mainWindowRequested();
}

void AccountGate::dismissAuthenticationGate()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_isAuthenticationGatePresented = false;
    m_gateMessage.reset();
    m_isLogsWindowPresented = false;
    m_pendingIntent.reset();
    emit gateChanged();
}

void AccountGate::handleSuccessfulAuthentication(const std::function<void()>& showRecordingBar)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The session decides, not the reported success: without one, the gate returns and the pending
    // intent is left for the next attempt.
    if (!m_session.hasAuthenticatedSession()) {
        presentAuthenticationGate(std::nullopt);
        return;
    }
    m_isAuthenticationGatePresented = false;
    m_gateMessage.reset();
    emit gateChanged();
    // The member is emptied before the action runs. The action therefore cannot run twice, and an
    // intent stored by a slot while it runs is not wiped afterwards.
    const std::optional<PendingUsageIntent> intent = std::exchange(m_pendingIntent, std::nullopt);
    if (!intent) {
        showRecordingBar();
        return;
    }
    using Intent = PendingUsageIntent;
    // The branch is chosen at compile time for each alternative of the variant, so each one may
    // use fields that only its own type has, such as `mode` or `urls`.
    std::visit(
        [&](const auto& action) {
            using Action = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<Action, Intent::SelectCaptureMode>) {
                emit captureSelectionRequested(action.mode);
            } else if constexpr (std::is_same_v<Action, Intent::StartRecording>) {
                // recordingRequested carries no mode, so the mode must be in the preferences
                // before the signal starts the recording.
                m_preferences.setCapturePreference(&CapturePreferences::captureMode, action.mode);
                emit recordingRequested();
            } else if constexpr (std::is_same_v<Action, Intent::OpenExternal>) {
                emit openExternalRequested(QList<QUrl>(action.urls.begin(), action.urls.end()));
            } else if constexpr (std::is_same_v<Action, Intent::ShowOverlay>) {
                showRecordingBar();
            } else if constexpr (std::is_same_v<Action, Intent::CaptureScreenshot>) {
                emit screenshotRequested();
            } else if constexpr (std::is_same_v<Action, Intent::OpenProjectPanel>) {
                emit openProjectPanelRequested();
            } else if constexpr (std::is_same_v<Action, Intent::OpenLastProject>) {
                emit openLastProjectRequested();
            }
        },
        intent->value);
}

void AccountGate::showManageUsersWindow(const std::function<void()>& openWindow)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_session.hasAdminAccess()) {
        if (openWindow)
            openWindow();
        return;
    }
    m_presentAlert(FramboltAlert::make(
        QStringLiteral("Admin Access Required"),
        QStringLiteral("Sign in with an admin account to manage Frambolt users.")));
}

void AccountGate::setLogsWindowPresented(bool presented)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_isLogsWindowPresented = presented;
    emit gateChanged();
}

bool AccountGate::requestUsageAccess(const std::optional<PendingUsageIntent>& intent)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Permissions are checked before the session, so a signed-in user who lacks one still gets
    // false. On this path the passed intent is not stored, and the guide also clears any older
    // one; after granting access the user has to ask again.
    if (!m_permissions.hasRequiredStartupPermissions()) {
        showPermissionSetupGuide();
        return false;
    }
    if (m_session.hasAuthenticatedSession())
        return true;
    presentAuthenticationGate(intent);
    return false;
}

void AccountGate::showPermissionSetupGuide()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    emit recordingBarHideRequested();
    m_isAuthenticationGatePresented = false;
    m_isLogsWindowPresented = false;
    m_pendingIntent.reset();
    // Settings and flags are all written before gateChanged and mainWindowRequested, so a window
    // reacting to either finds them in place.
    m_settings.setValue(QStringLiteral("frambolt.permissions.setup.dismissed"), false);
    m_settings.setValue(QStringLiteral("frambolt.permissions.setup.forceShow"), true);
    m_log.appendLog(QStringLiteral("Showing permissions setup guide"));
    emit gateChanged();
    emit mainWindowRequested();
}

// Replaces the gate with the logs but leaves the pending intent alone, unlike
// dismissAuthenticationGate, so a later sign-in can still resume it.
void AccountGate::showLogsWindow()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_isAuthenticationGatePresented = false;
    m_gateMessage.reset();
    m_isLogsWindowPresented = true;
    emit recordingBarHideRequested();
    emit gateChanged();
    emit mainWindowRequested();
}

} // namespace frambolt
