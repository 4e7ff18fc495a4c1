/*
 * Builds the rows of the General tab and ties its two switches to the store in both directions. A
 * toggle writes its key at once, and the store's change signal leads to refresh(), which sets the
 * switches from the stored values. The dashboard button and the reset go through the view instead.
 */
#include "app/model/account/account_session.h"
#include "app/windows/settings/frambolt_settings_view.h"
#include "app/windows/settings/setting_row.h"
#include "app/windows/settings/settings_style.h"
#include "app/windows/settings/settings_tabs.h"
#include "core/main_thread_check.h"
#include "platform/settings_store.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace frambolt {

GeneralSettingsTab::GeneralSettingsTab(FramboltSettingsView& view, SettingsStore& store,
                                       const AccountSession& session)
    : m_view(view), m_settings(store)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(0);

    m_launchAtLogin = settings_style::settingSwitch(QStringLiteral("Start Frambolt at login"));
    column->addWidget(new SettingRow(
        QStringLiteral("Start Frambolt at login"),
        QStringLiteral("Automatically start Frambolt when you log in to your desktop."),
        m_launchAtLogin));
    connect(m_launchAtLogin, &QCheckBox::toggled, this,
            [&store](bool on) { store.setValue(settings::kLaunchAtLoginKey, on); });

    m_hideFromTaskbar = settings_style::settingSwitch(QStringLiteral("Hide from taskbar"));
    column->addWidget(new SettingRow(
        QStringLiteral("Hide from taskbar"),
        QStringLiteral("Keep the main and settings windows out of the taskbar. Editor windows "
                       "stay listed, and Frambolt remains available from the tray."),
        m_hideFromTaskbar));
    // The switch is the inverse of the stored key: switching it on stores false under
    // kShowInDockKey, and refresh() negates the value again when reading.
    connect(m_hideFromTaskbar, &QCheckBox::toggled, this,
            [&store](bool hidden) { store.setValue(settings::kShowInDockKey, !hidden); });

    // Without a configured dashboard there is nothing to open: the row is left out.
    if (const std::optional<QUrl> dashboard = session.accountDashboardURL()) {
        QPushButton* open = settings_style::smallButton(QStringLiteral("Account dashboard"));
        m_dashboardRow = new SettingRow(
            QStringLiteral("Open account dashboard"),
            QStringLiteral("Manage devices, licenses, billing, and account settings."), open);
        column->addWidget(m_dashboardRow);
        // The address is copied into the handler because the optional ends with this block, while
        // the button lives on.
        connect(open, &QPushButton::clicked, this, [this, url = *dashboard] {
            if (m_view.services().openURL)
                m_view.services().openURL(url);
        });
    }
    // No usage data is ever sent, so its switch is not offered; the stored value stays.

    column->addSpacing(12);
    m_reset = settings_style::largeButton(QStringLiteral("Reset preferences"), true);
    column->addWidget(m_reset);
    // The tab changes no value itself here; its switches follow through valueChanged once their
    // keys are written.
    connect(m_reset, &QPushButton::clicked, this, [this] { m_view.resetPreferences(); });
    column->addStretch();

    // Also catches writes made elsewhere, so the switches don't depend on who changed the setting.
    // Other keys are ignored.
    connect(&store, &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == settings::kLaunchAtLoginKey || key == settings::kShowInDockKey)
            refresh();
    });
    refresh();
}

void GeneralSettingsTab::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const SettingsStore& store = m_settings;
    // setChecked() emits toggled when the state changes, and toggled writes the store. Without the
    // blockers, merely showing a value would store it again.
    const QSignalBlocker launch(m_launchAtLogin);
    const QSignalBlocker taskbar(m_hideFromTaskbar);
    m_launchAtLogin->setChecked(settings::launchAtLogin(store));
    m_hideFromTaskbar->setChecked(!settings::showInTaskbar(store));
}

} // namespace frambolt
