#include "app/windows/main_window/main_window_controller.h"

#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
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

MainWindowController::MainWindowController(AppFlows& flows, QObject* parent)
    : QObject(parent), m_flows(flows), m_model(flows.model()),
      m_signalOverlay(std::make_unique<SignalOverlay>(*this))
{
    AppModel& model = flows.model();

    connect(&flows.accountGate(), &AccountGate::gateChanged, this,
            &MainWindowController::pageChanged);
    connect(&model.settingsStore(), &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == kForceShowPermissionsKey)
            forceShowChanged();
    });
}

MainWindowController::~MainWindowController() = default;

CaptureOverlayPanelManager& MainWindowController::overlay()
{
    return m_overlay ? *m_overlay : *m_signalOverlay;
}

bool MainWindowController::forceShow() const
{
    return settings_reading::boolReading(m_model.settingsStore().value(kForceShowPermissionsKey));
}

void MainWindowController::setForceShow(bool value)
{
    m_model.settingsStore().setValue(kForceShowPermissionsKey, value);
}

void MainWindowController::setDismissed(bool value)
{
    m_model.settingsStore().setValue(kDismissedKey, value);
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
    if (m_showPermissionWelcome || forceShow())
        return Page::welcome;
    if (m_flows.accountGate().isAuthenticationGatePresented())
        return Page::signIn;
    if (m_flows.accountGate().isLogsWindowPresented())
        return Page::logs;
    return Page::empty;
}

void MainWindowController::forceShowChanged()
{
    if (!forceShow()) {
        emit pageChanged();
        return;
    }
    setDismissed(false);
    overlay().hide();
    m_flows.accountGate().dismissAuthenticationGate();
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
    if (m_flows.accountGate().isLogsWindowPresented()) {
        setShowWelcome(false);
        m_flows.accountGate().setAuthenticationGatePresented(false);
        return;
    }
    m_flows.permissionsFlow().resolveStartupPermissionsIfNeeded();
    if (!m_flows.permissionsFlow().hasRequiredStartupPermissions()) {
        overlay().hide();
        setShowWelcome(true);
        m_flows.accountGate().dismissAuthenticationGate();
        return;
    }
    setShowWelcome(false);
    QPointer<MainWindowController> self(this);
    m_model.accountSession().waitForInitialAuthStateResolution([self] {
        if (!self)
            return;
        AppModel& model = self->m_model;
        AccountGate& gate = self->m_flows.accountGate();
        if (model.accountSession().hasAuthenticatedSession()) {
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
    if (!completed)
        return;
    emit hideRequested();
    if (m_model.accountSession().hasAuthenticatedSession())
        overlay().show();
    else
        m_flows.accountGate().presentAuthenticationGate(std::nullopt);
}

void MainWindowController::signInClosed()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_flows.accountGate().dismissAuthenticationGate();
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
        self->m_flows.accountGate().handleSuccessfulAuthentication([&] { overlay.show(); });
    });
}

} // namespace frambolt
