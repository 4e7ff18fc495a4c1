/*
 * Keeps one snapshot of four permission states, filled by asking the probe, and signals
 * permissionsChanged when that snapshot is published. The start reads it silently through
 * readPermissionSnapshot; the full refreshes share fullPermissionRefresh, which probes all four
 * states, publishes them and logs them, while requestPermission probes a single one and may answer
 * with an alert. A few outcomes also go to the settings under the keys below, separate from the
 * snapshot, which lives only in memory. A relaunch ends in quitRequested, which the application
 * has to act on, since nothing here quits by itself.
 */
#include "app/flows/permissions/permissions_flow.h"

#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "core/main_thread_check.h"
#include "platform/linux_permissions.h"

namespace frambolt {

namespace {
// Stored as true whenever a screen grant is remembered. No path here stores false, so a later
// denial leaves the old true in place.
const QString kScreenWasAuthorizedKey = QStringLiteral("frambolt.permissions.screen.wasAuthorized");
// A full refresh that finds the screen authorized stores false here; one that finds it denied
// leaves the value alone.
const QString kPendingVerificationKey =
    QStringLiteral("frambolt.permissions.screen.pendingVerification");
const QString kRelaunchAfterGrantKey = QStringLiteral("frambolt.permissions.relaunchRequested");
} // namespace

// The collaborators are kept as references, so they must stay valid for as long as this object.
// The alert function is called without a check, and calling an empty std::function throws, so a
// callable one has to be passed.
PermissionsFlow::PermissionsFlow(Collaborators collaborators, QObject* parent)
    : PermissionStatus(parent), m_probe(collaborators.probe), m_settings(collaborators.settings),
      m_preferences(collaborators.preferences), m_log(collaborators.log),
      m_presentAlert(std::move(collaborators.presentAlert))
{
}

// Emits even when the new snapshot equals the old one, so a listener must not take the signal as
// proof of a difference. The assignment comes first, so a slot that calls permissions() reads the
// new states.
void PermissionsFlow::setPermissions(const PermissionSnapshot& permissions)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_permissions = permissions;
    emit permissionsChanged();
}

// Judges the stored snapshot and does not probe, so the answer is only as fresh as the last read
// or refresh. Camera and microphone do not count: with screen and accessibility authorized and the
// camera denied it is still true.
bool PermissionsFlow::hasRequiredStartupPermissions() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_permissions.screen == PermissionState::authorized &&
           m_permissions.accessibility == PermissionState::authorized;
}

void PermissionsFlow::readPermissionSnapshot(bool previewMode)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (previewMode) {
        m_permissions = PermissionSnapshot::allAuthorized();
    } else {
        PermissionsProbe& probe = m_probe;
        // The screen and accessibility probes answer yes or no, so these two become authorized or
        // denied and nothing else; camera and microphone keep whichever state the probe reports.
        m_permissions.screen =
            probe.screenCapturePreflight() ? PermissionState::authorized : PermissionState::denied;
        m_permissions.accessibility =
            probe.accessibilityTrusted() ? PermissionState::authorized : PermissionState::denied;
        m_permissions.camera = probe.avPermissionState(CaptureMediaType::video);
        m_permissions.microphone = probe.avPermissionState(CaptureMediaType::audio);
    }
    // A denied screen writes nothing, which keeps the memory of a grant seen in an earlier run.
    if (m_permissions.screen == PermissionState::authorized)
        m_settings.setValue(kScreenWasAuthorizedKey, true);
}

void PermissionsFlow::applyPendingPermissionResetUIState()
{
    m_permissions = PermissionSnapshot{PermissionState::denied, PermissionState::denied,
                                       PermissionState::denied, PermissionState::denied};
    emit permissionsChanged();
    m_permissionRelaunchRecommended = true;
    m_preferences.setCapturePreference(&CapturePreferences::selectedWindowID,
                                       std::optional<std::uint32_t>());
}

// The shared body of the four full refreshes, each of which asserts the main thread before
// calling. They differ in their log texts and in rememberGrant, which only the foreground refresh
// passes as false.
void PermissionsFlow::fullPermissionRefresh(const QString& deferral, const QString& prefix,
                                            const QString& context, bool rememberGrant)
{
    if (m_permissionsResetPendingRelaunch) {
        applyPendingPermissionResetUIState();
        m_log.appendLog(deferral);
        return;
    }
    PermissionsProbe& probe = m_probe;
    // Filled as a local and published in one go, so listeners get one signal for all four states
    // and never see a half-updated snapshot.
    PermissionSnapshot snapshot;
    snapshot.screen =
        probe.screenCapturePreflight() ? PermissionState::authorized : PermissionState::denied;
    // Read right after the screen probe and before setPermissions, whose signal runs listeners
    // that could use the probe themselves; the text logged below then belongs to this result.
    const QString screenReason = probe.screenDenialReason();
    snapshot.accessibility =
        probe.accessibilityTrusted() ? PermissionState::authorized : PermissionState::denied;
    snapshot.camera = probe.avPermissionState(CaptureMediaType::video);
    snapshot.microphone = probe.avPermissionState(CaptureMediaType::audio);
    setPermissions(snapshot);
    // A probe of this desktop sees every change at once; a relaunch never helps here.
    m_permissionRelaunchRecommended = false;
    if (snapshot.screen == PermissionState::authorized) {
        m_settings.setValue(kPendingVerificationKey, false);
        if (rememberGrant)
            m_settings.setValue(kScreenWasAuthorizedKey, true);
    }
    // The prefix already ends in "screen=", so the same seven characters are cut from the front of
    // the summary. A summary starting "screen=denied" after "Permissions updated: screen=" logs
    // "Permissions updated: screen=denied" and not "screen=screen=denied". A new prefix must end
    // the same way.
    m_log.appendLog(prefix + snapshot.summary().mid(QStringLiteral("screen=").size()));
    // A missing screen grant gets a second line with the probe's reason, or the bare state name
    // when the probe gives none.
    if (snapshot.screen != PermissionState::authorized)
        m_log.appendLog(context + QStringLiteral(": ") +
                        (screenReason.isEmpty() ? caseName(snapshot.screen) : screenReason));
}

void PermissionsFlow::resolveStartupPermissionsIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_hasResolvedStartupPermissions)
        return;
    // Set before the refresh, because the refresh emits permissionsChanged: a listener that calls
    // back into this method then returns at once instead of starting a second resolution.
    m_hasResolvedStartupPermissions = true;
    fullPermissionRefresh(
        QStringLiteral(
            "Startup permission resolution deferred until Frambolt relaunches after reset"),
        QStringLiteral("Startup permissions resolved: screen="),
        QStringLiteral("Startup screen permission"), true);
}

void PermissionsFlow::requestPermissions()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    fullPermissionRefresh(
        QStringLiteral("Permission refresh deferred until Frambolt relaunches after reset"),
        QStringLiteral("Permissions updated: screen="), QStringLiteral("Permissions refresh"),
        true);
}

void PermissionsFlow::refreshPermissionSnapshotRecoveringKnownGrants()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    fullPermissionRefresh(
        QStringLiteral(
            "Permission recovery refresh deferred until Frambolt relaunches after reset"),
        QStringLiteral("Permission snapshot refreshed: screen="),
        QStringLiteral("Recovered screen permission refresh"), true);
}

// The one full refresh that does not remember a screen grant in the settings; the snapshot, signal
// and log work as in the others.
void PermissionsFlow::refreshPermissionSnapshot()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    fullPermissionRefresh(
        QStringLiteral(
            "Foreground permission refresh deferred until Frambolt relaunches after reset"),
        QStringLiteral("Permission snapshot refreshed: screen="),
        QStringLiteral("Foreground screen permission refresh"), false);
}

void PermissionsFlow::requestPermission(PermissionSettingsDestination destination)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QString name = destinationName(destination);
    if (m_permissionsResetPendingRelaunch) {
        applyPendingPermissionResetUIState();
        m_log.appendLog(QStringLiteral("Frambolt needs to relaunch before re-authorizing ") + name);
        m_presentAlert(FramboltAlert::make(
            QStringLiteral("Quit & Reopen Frambolt"),
            QStringLiteral("Frambolt reset its privacy permissions. Quit and reopen the app before "
                           "granting %1 access.")
                .arg(name),
            FramboltAlert::Kind::relaunch));
        return;
    }
    PermissionsProbe& probe = m_probe;
    // Starts from a copy of the current states, so only the requested one changes and the other
    // three are published as they were.
    PermissionSnapshot snapshot = m_permissions;
    PermissionState state = PermissionState::denied;
    // Each case writes the probed value both to its field of the snapshot and to state, which the
    // alert decision below reads without caring which permission it was.
    switch (destination) {
    case PermissionSettingsDestination::screenRecording:
        state = snapshot.screen =
            probe.screenCapturePreflight() ? PermissionState::authorized : PermissionState::denied;
        if (state == PermissionState::authorized)
            m_settings.setValue(kScreenWasAuthorizedKey, true);
        m_log.appendLog(QStringLiteral("Screen recording permission updated: ") + caseName(state));
        break;
    case PermissionSettingsDestination::accessibility:
        state = snapshot.accessibility =
            probe.accessibilityTrusted() ? PermissionState::authorized : PermissionState::denied;
        m_log.appendLog(QStringLiteral("Accessibility permission updated: ") + caseName(state));
        break;
    case PermissionSettingsDestination::camera:
        state = snapshot.camera = probe.avPermissionState(CaptureMediaType::video);
        m_log.appendLog(QStringLiteral("Camera permission updated: ") + caseName(state));
        break;
    case PermissionSettingsDestination::microphone:
        state = snapshot.microphone = probe.avPermissionState(CaptureMediaType::audio);
        m_log.appendLog(QStringLiteral("Microphone permission updated: ") + caseName(state));
        break;
    }
    // Published before the alert is presented, so windows already show the new state when the user
    // reads it.
    setPermissions(snapshot);
    // In place of a settings pane: what to do on this desktop. Screen recording shows it
    // also when granted, as its pane would open.
    if (state != PermissionState::authorized ||
        destination == PermissionSettingsDestination::screenRecording) {
        // With a denial reason the screen message reads as the reason, a space, then the help
        // text; without one, as after a grant that leaves no reason, the help text stands alone. A
        // granted camera, microphone or accessibility request never gets here.
        QString message = linux_permissions::helpText(name);
        if (destination == PermissionSettingsDestination::screenRecording &&
            !probe.screenDenialReason().isEmpty())
            message = probe.screenDenialReason() + QLatin1Char(' ') + message;
        m_presentAlert(FramboltAlert::make(name, message, FramboltAlert::Kind::info));
    }
}

// Changes no state: the snapshot, the flags and the settings stay as they are, and nothing is
// probed. Only the log line and the alert come of it.
void PermissionsFlow::resetPrivacyPermissions()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_log.appendLog(QStringLiteral("Privacy permission reset is not needed on this desktop"));
    m_presentAlert(FramboltAlert::make(
        QStringLiteral("Nothing to Reset"),
        QStringLiteral("This desktop keeps no per-application privacy grants for Frambolt. Screen "
                       "capture and global keys depend on the X11 session, the camera on access to "
                       "/dev/video*, and the microphone on the sound server. Refresh the "
                       "permissions after changing any of them."),
        FramboltAlert::Kind::info));
}

void PermissionsFlow::relaunchForPermissions()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_log.appendLog(QStringLiteral("Relaunching Frambolt so it reloads updated permissions"));
    // The mark is stored and synced before the quit is queued, so it does not depend on what
    // happens during shutdown.
    m_settings.setValue(kRelaunchAfterGrantKey, true);
    m_settings.sync();
    // Queued, so quitRequested is emitted from the event loop after the caller has returned, not
    // in the middle of its click handler. With this object as the context, the call is dropped if
    // the object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { emit quitRequested(); }, Qt::QueuedConnection);
}

} // namespace frambolt
