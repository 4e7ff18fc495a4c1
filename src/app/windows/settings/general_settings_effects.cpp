/*
 * Carries two stored settings over to the desktop: the autostart entry and the taskbar state of
 * the registered windows. A change signal from the store picks the matching apply method, and
 * m_shown remembers the last taskbar state applied. The event filter reads that state to write it
 * again whenever a registered window is shown.
 */
#include "app/windows/settings/general_settings_effects.h"

#include "app/model/log/app_log.h"
#include "platform/settings_store.h"
#include "app/windows/settings/autostart_entry.h"
#include "app/windows/settings/settings_rules.h"
#include "core/main_thread_check.h"
#include "platform/workspace_presence.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace frambolt {

GeneralSettingsEffects::GeneralSettingsEffects(SettingsStore& settings, AppLog& log,
                                               QString executable, QObject* parent)
    : QObject(parent), m_settings(settings), m_log(log), m_executable(std::move(executable))
{
    connect(&m_settings, &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == settings::kLaunchAtLoginKey)
            applyAutostart();
        else if (key == settings::kShowInDockKey)
            applyTaskbarRule();
    });
    // The signal reports only later changes, so both settings are applied once here. No window is
    // registered yet, so the taskbar rule just sets m_shown and logs.
    applyAutostart();
    applyTaskbarRule();
}

GeneralSettingsEffects::~GeneralSettingsEffects() = default;

void GeneralSettingsEffects::addTaskbarWindow(QWidget* window)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!window)
        return;
    // Held as a QPointer, so a destroyed window turns null here and needs no unregistering.
    m_windows.emplace_back(window);
    window->installEventFilter(this);
    // A window already on screen gets no Show event now, so its state is written directly.
    if (window->isVisible() && window->windowHandle())
        setSkippedByTaskbar(*window->windowHandle(), !m_shown);
}

bool GeneralSettingsEffects::eventFilter(QObject* watched, QEvent* event)
{
    // A window manager forgets the state of a withdrawn window: it is written again before
    // every showing, while the window is not mapped yet.
    if (event->type() == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && widget->windowHandle())
            setSkippedByTaskbar(*widget->windowHandle(), !m_shown);
    }
    return QObject::eventFilter(watched, event);
}

void GeneralSettingsEffects::applyTaskbarRule()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    applyTaskbarState(settings::showInTaskbar(m_settings));
}

void GeneralSettingsEffects::showTaskbarEntry()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    applyTaskbarState(true);
}

void GeneralSettingsEffects::applyTaskbarState(bool shown)
{
    // Set first, so that windows shown later follow this state, even when showTaskbarEntry()
    // forced it against the stored setting.
    m_shown = shown;
    std::erase_if(m_windows, [](const QPointer<QWidget>& window) { return window.isNull(); });
    // Windows without a native window yet are passed over; the event filter handles them when they
    // are shown.
    for (const QPointer<QWidget>& window : m_windows)
        if (window->windowHandle() && window->testAttribute(Qt::WA_WState_Created))
            setSkippedByTaskbar(*window->windowHandle(), !shown);
    m_log.appendLog(shown ? QStringLiteral("Taskbar entry shown")
                          : QStringLiteral("Taskbar entry hidden"));
}

void GeneralSettingsEffects::applyAutostart()
{
    const bool enabled = settings::launchAtLogin(m_settings);
    if (const auto applied = autostart_entry::apply(enabled, m_executable); !applied)
        m_log.appendLog(QStringLiteral("Start at login failed: ") + applied.error());
}

} // namespace frambolt
