#pragma once

#include "app/app_model.h"
#include "app/main_window.h"
#include "app/tray_menu.h"
#include "app/window_navigator.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace frambolt {

// The running application: the one app model, the main window, the tray menu (or the main
// window's menu button where the desktop has no tray), the editor windows and the
// relaunch after a permission change.
//
// Thread contract: main thread only.
class ApplicationShell : public QObject {
    Q_OBJECT
public:
    explicit ApplicationShell(AppModelOptions options = {}, QObject* parent = nullptr);
    ~ApplicationShell() override;

    AppModel& model() { return *m_model; }
    MainWindow& mainWindow() { return *m_mainWindow; }
    WindowNavigator& navigator() { return *m_navigator; }
    QMenu& menu() { return *m_menu; }
    bool hasTray() const { return m_tray != nullptr; }

    // Shows the main window and runs the start-up flow.
    void start();
    // Opens files handed to the application (command line, a second launch, a drop) after
    // the usage gate allows it; refused files open after a later sign-in.
    void openFiles(const QStringList& paths);
    // Called when the application is about to quit: starts a new copy when a relaunch was
    // requested (the executable itself, with an argument list, no shell).
    void aboutToQuit(const std::function<void()>& releaseInstanceLock);

private:
    MenuCommands menuCommands();
    void rebuildMenu();

    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<WindowNavigator> m_navigator;
    QSystemTrayIcon* m_tray = nullptr;
};

} // namespace frambolt
