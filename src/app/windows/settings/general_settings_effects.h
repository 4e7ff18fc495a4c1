#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QWidget;

namespace frambolt {

class AppLog;
class SettingsStore;

// What the General tab's stored settings do on this desktop, whoever changes them:
// "frambolt.launchAtLogin" keeps the autostart entry in line with it (at once and at
// start-up), and "frambolt.showInDock" keeps the registered windows in or out of the taskbar.
// Editor windows are never registered, so they stay listed.
//
// The taskbar rule applies the setting to every registered window and logs "Taskbar entry
// shown" or "Taskbar entry hidden"; it runs when this object is made, on every change of the
// setting, and when asked (the settings window runs it when it comes on screen).
//
// Thread contract: main thread only. The settings and the log outlive this object.
class GeneralSettingsEffects : public QObject {
    Q_OBJECT
public:
    // `executable` is what the autostart entry starts (the running binary).
    GeneralSettingsEffects(SettingsStore& settings, AppLog& log, QString executable,
                           QObject* parent = nullptr);
    ~GeneralSettingsEffects() override;

    // Keeps `window` out of the taskbar while the entry is hidden, also across later showings.
    void addTaskbarWindow(QWidget* window);
    // Applies the stored setting to the registered windows and logs it.
    void applyTaskbarRule();
    // Puts the registered windows back into the taskbar and logs "Taskbar entry shown",
    // whatever is stored (the reset's last step).
    void showTaskbarEntry();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTaskbarState(bool shown);
    void applyAutostart();

    SettingsStore& m_settings;
    AppLog& m_log;
    QString m_executable;
    std::vector<QPointer<QWidget>> m_windows;
    bool m_shown = true;
};

} // namespace frambolt
