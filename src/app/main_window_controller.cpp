/*
 * Decides which page the main window shows and when the window and the recording bar should appear
 * or hide. The page is not stored: page() works it out from the welcome flag, the stored
 * force-show setting and the model, and pageChanged tells the view to ask again. Showing and
 * hiding go out as signals, so this class touches no window itself. contentAppeared runs the
 * start-up decisions, and the closing handlers carry on from the page the user leaves.
 */
#include "app/main_window_controller.h"

#include "app/app_model.h"

namespace frambolt {

namespace {
const QString kForceShowKey = QStringLiteral("frambolt.permissions.setup.forceShow");
const QString kDismissedKey = QStringLiteral("frambolt.permissions.setup.dismissed");
} // namespace

MainWindowController::MainWindowController(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
{
    connect(&model, &AppModel::gateChanged, this, &MainWindowController::pageChanged);
    // The store reports changes of all its keys, so the others are filtered out here.
    connect(&model.settingsStore(), &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == kForceShowKey)
            forceShowChanged();
    });
}

bool MainWindowController::forceShow() const
{
    return settings_reading::boolReading(m_model.settingsStore().value(kForceShowKey));
}

void MainWindowController::setForceShow(bool value)
{
    m_model.settingsStore().setValue(kForceShowKey, value);
}

void MainWindowController::setDismissed(bool value)
{
    m_model.settingsStore().setValue(kDismissedKey, value);
}

// The flag is stored before the signal, so a receiver calling page() gets the new page.
void MainWindowController::setShowWelcome(bool value)
{
    if (m_showPermissionWelcome == value)
        return;
    m_showPermissionWelcome = value;
    emit pageChanged();
}

// The order is the priority: the welcome page covers sign-in, and sign-in covers the logs.
MainWindowController::Page MainWindowController::page() const
{
    if (m_showPermissionWelcome || forceShow())
        return Page::welcome;
    if (m_model.isAuthenticationGatePresented())
        return Page::signIn;
    if (m_model.isLogsWindowPresented())
        return Page::logs;
    return Page::empty;
}

// Treats the setting as a one-time request: it is turned into the welcome flag and then cleared.
void MainWindowController::forceShowChanged()
{
    if (!forceShow()) {
        emit pageChanged();
        return;
    }
    setDismissed(false);
    emit hideRecordingBarRequested();
    m_model.dismissAuthenticationGate();
    // Set before the setting is cleared. Clearing it can bring the store's signal back into this
    // function, which then takes the early branch, and page() must still answer with the welcome
    // page.
    m_showPermissionWelcome = true;
    setForceShow(false);
    emit pageChanged();
}

void MainWindowController::contentAppeared()
{
    if (forceShow()) {
        emit hideRecordingBarRequested();
        m_showPermissionWelcome = true;
        setForceShow(false);
        emit pageChanged();
        return;
    }
    // An open logs window needs neither permissions nor an account, so both checks are skipped.
    if (m_model.isLogsWindowPresented()) {
        setShowWelcome(false);
        if (m_model.isAuthenticationGatePresented())
            m_model.dismissAuthenticationGate();
        return;
    }
    m_model.resolveStartupPermissionsIfNeeded();
    if (!m_model.hasRequiredStartupPermissions()) {
        emit hideRecordingBarRequested();
        // The welcome flag comes before the gate is dismissed, so the page change sent by the gate
        // already finds the welcome page on top.
        setShowWelcome(true);
        m_model.dismissAuthenticationGate();
        return;
    }
    setShowWelcome(false);
    // The continuation may run at once or much later, when this controller may be gone; the
    // guarded pointer turns it into a no-op then.
    QPointer<MainWindowController> self(this);
    m_model.waitForInitialAuthStateResolution([self] {
        if (!self)
            return;
        AppModel& model = self->m_model;
        if (model.hasAuthenticatedSession()) {
            model.dismissAuthenticationGate();
            // Asked again because the logs may have been opened during the wait; hiding the window
            // would take them away.
            if (!model.isLogsWindowPresented()) {
                emit self->hideRequested();
                emit self->showRecordingBarRequested();
            }
        } else {
            emit self->hideRecordingBarRequested();
            model.presentAuthenticationGate(std::nullopt);
        }
    });
}

// Leaving the welcome page unfinished stores "not dismissed" and stops there. A finished one goes
// on to the recording bar or, without a session, to sign-in.
void MainWindowController::welcomeClosed(bool completed)
{
    setDismissed(completed);
    setForceShow(false);
    setShowWelcome(false);
    if (!completed)
        return;
    emit hideRequested();
    if (m_model.hasAuthenticatedSession())
        emit showRecordingBarRequested();
    else
        m_model.presentAuthenticationGate(std::nullopt);
}

void MainWindowController::signInClosed()
{
    m_model.dismissAuthenticationGate();
    emit hideRequested();
}

// Unlike signInClosed, this also brings up the recording bar, since there is now a session to
// record with.
void MainWindowController::signInSucceeded()
{
    emit hideRequested();
    m_model.dismissAuthenticationGate();
    emit showRecordingBarRequested();
}

} // namespace frambolt
