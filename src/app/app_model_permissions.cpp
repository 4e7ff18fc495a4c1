// The permission flow of the app model: start-up resolution, refreshes, single requests,
// the guide, and what stands in for the reset and relaunch of privacy grants on this desktop.
#include "app/app_model.h"

namespace frambolt {

namespace {
// These names are the keys under which values persist between runs; renaming one orphans what is
// already stored. In the functions below, this key is only ever set to true, so a later denial
// doesn't erase the memory of a grant.
const QString kScreenWasAuthorizedKey = QStringLiteral("frambolt.permissions.screen.wasAuthorized");
const QString kPendingVerificationKey = QStringLiteral("frambolt.permissions.screen.pendingVerification");
const QString kRelaunchRequestedKey = QStringLiteral("frambolt.permissions.relaunchRequested");
} // namespace

// Shows all four permissions as denied without asking the probe, for the time between a reset and
// the relaunch. The selected window is dropped before preferences are persisted, so the order of
// the last steps matters.
void AppModel::applyPendingPermissionResetUIState()
{
    m_permissions = PermissionSnapshot{PermissionState::denied, PermissionState::denied,
                                       PermissionState::denied, PermissionState::denied};
    emit permissionsChanged();
    m_permissionRelaunchRecommended = true;
    m_capture.selectedWindowID.reset();
    emit capturePreferencesChanged();
    persistPreferencesIfNeeded();
}

// Shared body of the start-up, requested, recovery and foreground refreshes. The caller supplies
// the log texts: deferral for a pending reset, prefix for the result, context for a screen denial.
// rememberGrant decides whether a screen grant is also noted in the settings.
void AppModel::fullPermissionRefresh(const QString& deferral, const QString& prefix,
                                     const QString& context, bool rememberGrant)
{
    // While a reset awaits its relaunch the probe is not consulted, so a fresh result can't
    // replace the denied state shown to the user.
    if (m_permissionsResetPendingRelaunch) {
        applyPendingPermissionResetUIState();
        appendLog(deferral);
        return;
    }
    PermissionsProbe& probe = *m_services.permissionsService;
    PermissionSnapshot snapshot;
    snapshot.screen = probe.screenCapturePreflight() ? PermissionState::authorized
                                                     : PermissionState::denied;
    // Read right after the preflight it explains and kept for the log line at the end.
    const QString screenReason = probe.screenDenialReason();
    snapshot.accessibility = probe.accessibilityTrusted() ? PermissionState::authorized
                                                          : PermissionState::denied;
    snapshot.camera = probe.avPermissionState(CaptureMediaType::video);
    snapshot.microphone = probe.avPermissionState(CaptureMediaType::audio);
    setPermissions(snapshot);
    // A probe of this desktop sees every change at once; a relaunch never helps here.
    m_permissionRelaunchRecommended = false;
    // A denied result leaves both keys as they were; only a grant ends the pending verification.
    if (snapshot.screen == PermissionState::authorized) {
        m_settings->setValue(kPendingVerificationKey, false);
        if (rememberGrant)
            m_settings->setValue(kScreenWasAuthorizedKey, true);
    }
    // Each prefix passed in already ends with "screen=", so the first 7 characters of the summary
    // are cut to keep that label from appearing twice.
    appendLog(prefix + snapshot.summary().mid(QStringLiteral("screen=").size()));
    if (snapshot.screen != PermissionState::authorized)
        appendLog(context + QStringLiteral(": ") +
                  (screenReason.isEmpty() ? caseName(snapshot.screen) : screenReason));
}

void AppModel::resolveStartupPermissionsIfNeeded()
{
    if (m_hasResolvedStartupPermissions)
        return;
    // Set before the refresh, so a call made in response to its signals returns at once. It also
    // stays set when the refresh was deferred, so the start-up resolution runs once per model.
    m_hasResolvedStartupPermissions = true;
    fullPermissionRefresh(
        QStringLiteral("Startup permission resolution deferred until Frambolt relaunches after reset"),
        QStringLiteral("Startup permissions resolved: screen="),
        QStringLiteral("Startup screen permission"), true);
}

// Does the same work as the start-up resolution but without its once-only guard, so it can be
// repeated at will.
void AppModel::requestPermissions()
{
    fullPermissionRefresh(
        QStringLiteral("Permission refresh deferred until Frambolt relaunches after reset"),
        QStringLiteral("Permissions updated: screen="), QStringLiteral("Permissions refresh"), true);
}

void AppModel::refreshPermissionSnapshotRecoveringKnownGrants()
{
    fullPermissionRefresh(
        QStringLiteral("Permission recovery refresh deferred until Frambolt relaunches after reset"),
        QStringLiteral("Permission snapshot refreshed: screen="),
        QStringLiteral("Recovered screen permission refresh"), true);
}

// The one refresh that passes false: a screen grant seen here still clears the pending
// verification but is not recorded as an earlier grant.
void AppModel::refreshPermissionSnapshot()
{
    fullPermissionRefresh(
        QStringLiteral("Foreground permission refresh deferred until Frambolt relaunches after reset"),
        QStringLiteral("Permission snapshot refreshed: screen="),
        QStringLiteral("Foreground screen permission refresh"), false);
}

// Probes just the one permission asked for. During a pending reset it asks for a relaunch instead
// and returns before any probe.
void AppModel::requestPermission(PermissionSettingsDestination destination)
{
    const QString name = destinationName(destination);
    if (m_permissionsResetPendingRelaunch) {
        applyPendingPermissionResetUIState();
        appendLog(QStringLiteral("Frambolt needs to relaunch before re-authorizing ") + name);
        setActiveAlert(FramboltAlert::make(
            QStringLiteral("Quit & Reopen Frambolt"),
            QStringLiteral("Frambolt reset its privacy permissions. Quit and reopen the app before "
                           "granting %1 access.").arg(name),
            FramboltAlert::Kind::relaunch));
        return;
    }
    PermissionsProbe& probe = *m_services.permissionsService;
    // Starts from the current snapshot, so the three permissions not asked about keep their last
    // known state when it is stored again.
    PermissionSnapshot snapshot = m_permissions;
    PermissionState state = PermissionState::denied;
    switch (destination) {
    case PermissionSettingsDestination::screenRecording:
        // The chained assignment gives the same result to the snapshot, which is published, and to
        // state, which decides on the guide below.
        state = snapshot.screen = probe.screenCapturePreflight() ? PermissionState::authorized
                                                                 : PermissionState::denied;
        if (state == PermissionState::authorized)
            m_settings->setValue(kScreenWasAuthorizedKey, true);
        appendLog(QStringLiteral("Screen recording permission updated: ") + caseName(state));
        break;
    case PermissionSettingsDestination::accessibility:
        state = snapshot.accessibility = probe.accessibilityTrusted() ? PermissionState::authorized
                                                                      : PermissionState::denied;
        appendLog(QStringLiteral("Accessibility permission updated: ") + caseName(state));
        break;
    case PermissionSettingsDestination::camera:
        state = snapshot.camera = probe.avPermissionState(CaptureMediaType::video);
        appendLog(QStringLiteral("Camera permission updated: ") + caseName(state));
        break;
    case PermissionSettingsDestination::microphone:
        state = snapshot.microphone = probe.avPermissionState(CaptureMediaType::audio);
        appendLog(QStringLiteral("Microphone permission updated: ") + caseName(state));
        break;
    }
    // Published before the guide opens, so the model already holds the new state when the alert
    // appears.
    setPermissions(snapshot);
    // In place of a settings pane: what to do on this desktop. Screen recording shows it
    // also when granted, as its pane would open.
    if (state != PermissionState::authorized ||
        destination == PermissionSettingsDestination::screenRecording) {
        // The help text is always there; for the screen, a known denial reason goes in front of
        // it, parted by one blank.
        QString message = linux_permissions::helpText(name);
        if (destination == PermissionSettingsDestination::screenRecording &&
            !probe.screenDenialReason().isEmpty())
            message = probe.screenDenialReason() + QLatin1Char(' ') + message;
        setActiveAlert(FramboltAlert::make(name, message, FramboltAlert::Kind::info));
    }
}

// Changes neither the permission snapshot nor the settings; it logs and explains, so calling it
// repeatedly does no more than show the alert again.
void AppModel::resetPrivacyPermissions()
{
    appendLog(QStringLiteral("Privacy permission reset is not needed on this desktop"));
    setActiveAlert(FramboltAlert::make(
        QStringLiteral("Nothing to Reset"),
        QStringLiteral("This desktop keeps no per-application privacy grants for Frambolt. Screen "
                       "capture and global keys depend on the X11 session, the camera on access to "
                       "/dev/video*, and the microphone on the sound server. Refresh the "
                       "permissions after changing any of them."),
        FramboltAlert::Kind::info));
}

void AppModel::relaunchForPermissions()
{
    appendLog(QStringLiteral("Relaunching Frambolt so it reloads updated permissions"));
    // The request is written and synced before quitting starts, so it is in the settings store by
    // the time the application shuts down.
    m_settings->setValue(kRelaunchRequestedKey, true);
    m_settings->sync();
    // Queued, so the caller finishes before anyone reacts to the quit signal. With this as the
    // context object, the call is dropped if the model is destroyed first.
    QMetaObject::invokeMethod(this, [this] { emit quitRequested(); }, Qt::QueuedConnection);
}

} // namespace frambolt
