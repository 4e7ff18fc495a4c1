/*
 * Computes the main window's page and moves the app through start-up, welcome and sign-in. The
 * page is worked out afresh on each page() call from the welcome flag, the stored force flag and
 * the gate, so pageChanged carries no value and a listener asks again. The start-up flow and the
 * closing of a dialog change those inputs, then show or hide the recording bar and, where needed,
 * ask for the window to be hidden. Work that finishes later holds a QPointer, because the
 * controller may be gone by then.
 */
#include "app/windows/main_window/main_window_controller.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/permissions/permissions_flow.h"
#include "app/model/account/account_session.h"
#include "platform/settings_store.h"
#include "core/main_thread_check.h"

#include <QTimer>

namespace frambolt {

namespace {
const QString kForceShowPermissionsKey = QStringLiteral("frambolt.permissions.setup.forceShow");
const QString kDismissedKey = QStringLiteral("frambolt.permissions.setup.dismissed");

// Reports the recording bar's requests through the controller's signals.
class SignalOverlay final : public CaptureOverlayPanelManager {
public:
    explicit SignalOverlay(MainWindowController& controller) : m_controller(controller) {}
    void show() override
    {
        // Remembers the last request, not what is on screen; it is set before the signal so a slot
        // that asks isVisible() gets the new answer.
        m_visible = true;
        emit m_controller.showRecordingBarRequested();
    }
    void hide() override
    {
        m_visible = false;
        emit m_controller.hideRecordingBarRequested();
    }
    bool isVisible() const override { return m_visible; }

private:
    MainWindowController& m_controller;
    bool m_visible = false;
};
} // namespace

MainWindowController::MainWindowController(const StartupParts& parts, QObject* parent)
    : QObject(parent), m_parts(parts), m_signalOverlay(std::make_unique<SignalOverlay>(*this))
{
    connect(&parts.gate, &AccountGate::gateChanged, this, &MainWindowController::pageChanged);
    connect(&parts.settings, &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == kForceShowPermissionsKey)
            forceShowChanged();
    });
}

MainWindowController::~MainWindowController() = default;

CaptureOverlayPanelManager& MainWindowController::overlay()
{
    // Chosen at each call, so a manager set after construction takes over from the signals at
    // once.
    return m_overlay ? *m_overlay : *m_signalOverlay;
}

bool MainWindowController::forceShow() const
{
    return settings_reading::boolReading(m_parts.settings.value(kForceShowPermissionsKey));
}

void MainWindowController::setForceShow(bool value)
{
    m_parts.settings.setValue(kForceShowPermissionsKey, value);
}

void MainWindowController::setDismissed(bool value)
{
    m_parts.settings.setValue(kDismissedKey, value);
}

void MainWindowController::setShowWelcome(bool value)
{
    if (m_showPermissionWelcome == value)
        return;
    m_showPermissionWelcome = value;
    emit pageChanged();
}

MainWindowController::Page MainWindowController::page() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Either flag is enough, so closing the guide must clear both.
    if (m_showPermissionWelcome || forceShow())
        return Page::welcome;
    if (m_parts.gate.isAuthenticationGatePresented())
        return Page::signIn;
    if (m_parts.gate.isLogsWindowPresented())
        return Page::logs;
    return Page::empty;
}

void MainWindowController::forceShowChanged()
{
    // Clearing the stored flag, as done below, can bring the store's change signal back here; that
    // pass only announces the page and ends.
    if (!forceShow()) {
        emit pageChanged();
        return;
    }
    setDismissed(false);
    overlay().hide();
    m_parts.gate.dismissAuthenticationGate();
    // Set before the stored flag is cleared, so page() answers welcome throughout the change.
    m_showPermissionWelcome = true;
    setForceShow(false);
    emit pageChanged();
}

void MainWindowController::contentAppeared()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (forceShow()) {
        overlay().hide();
        m_showPermissionWelcome = true;
        setForceShow(false);
        emit pageChanged();
        return;
    }
    if (m_parts.gate.isLogsWindowPresented()) {
        setShowWelcome(false);
        // page() tests the sign-in gate before the logs, so a gate left presented would cover the
        // logs panel.
        m_parts.gate.setAuthenticationGatePresented(false);
        return;
    }
    m_parts.permissions.resolveStartupPermissionsIfNeeded();
    if (!m_parts.permissions.hasRequiredStartupPermissions()) {
        overlay().hide();
        // The welcome flag goes up before the gate is dismissed, so a gateChanged from the
        // dismissal already finds the welcome page.
        setShowWelcome(true);
        m_parts.gate.dismissAuthenticationGate();
        return;
    }
    setShowWelcome(false);
    QPointer<MainWindowController> self(this);
    m_parts.account.waitForInitialAuthStateResolution([self] {
        if (!self)
            return;
        AccountGate& gate = self->m_parts.gate;
        if (self->m_parts.account.hasAuthenticatedSession()) {
            // Asked again here, since the logs panel may have been opened during the wait.
            if (gate.isLogsWindowPresented()) {
                gate.setAuthenticationGatePresented(false);
            } else {
                gate.dismissAuthenticationGate();
                emit self->hideRequested();
                self->overlay().show();
            }
        } else {
            self->overlay().hide();
            gate.presentAuthenticationGate(std::nullopt);
        }
    });
}

void MainWindowController::welcomeClosed(bool completed)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    setDismissed(completed);
    setForceShow(false);
    setShowWelcome(false);
    // A guide closed unfinished stops here: the window stays and page() falls through to the
    // gate's state.
    if (!completed)
        return;
    emit hideRequested();
    if (m_parts.account.hasAuthenticatedSession())
        overlay().show();
    else
        m_parts.gate.presentAuthenticationGate(std::nullopt);
}

void MainWindowController::signInClosed()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_parts.gate.dismissAuthenticationGate();
    emit hideRequested();
}

void MainWindowController::signInSucceeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    emit hideRequested();
    QPointer<MainWindowController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        CaptureOverlayPanelManager& overlay = self->overlay();
        self->m_parts.gate.handleSuccessfulAuthentication([&] { overlay.show(); });
    });
}

} // namespace frambolt
