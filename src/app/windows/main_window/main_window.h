#pragma once

#include "app/windows/main_window/main_window_controller.h"

#include <QMainWindow>

#include <functional>
#include <optional>

class QListWidget;
class QMenu;
class QStackedWidget;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace frambolt {

class ActiveProject;
class AlertPresenter;
class AppAlert;
class AppLog;
class AppPreferences;
class CaptureControl;
class CaptureSettingsPopover;

// What the main window shows and drives; every part outlives the window.
struct MainWindowParts {
    // What picks the page: the permission guide, the sign-in gate, the logs panel or nothing.
    StartupParts startup;
    // The logs panel's two lists: the log and the active project's timeline.
    const AppLog& log;
    const ActiveProject& project;
    // The capture settings popover's options and the recording's state.
    AppPreferences& preferences;
    const CaptureControl& capture;
    // The alerts the window presents.
    AppAlert& alert;
};

// The application's main window, titled "Frambolt" (object name "frambolt.main.window"): a
// small dark surface showing one of the permission guide, the sign-in gate, the logs and
// timeline panel, or nothing. It presents the model's alerts, accepts dropped files and,
// where the desktop has no tray, offers the tray menu from its menu button.
//
// Thread contract: main thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // A bare window with no parts (used by tools that only need the type).
    explicit MainWindow(QWidget* parent = nullptr);
    // `signInPage` builds the sign-in page; `menu` is the application menu offered from the
    // menu button (none: no button).
    MainWindow(const MainWindowParts& parts, std::function<QWidget*(QWidget* parent)> signInPage,
               QMenu* menu, QWidget* parent = nullptr);

    MainWindowController* controller() const { return m_controller; }
    // The permission welcome window (shown on the welcome page); null until that page first
    // shows.
    QWidget* welcomePage() const { return m_welcome; }
    // The page shown now.
    MainWindowController::Page page() const;
    // The lines the logs page shows, top to bottom.
    QStringList visibleLogLines() const;
    QStringList visibleTimelineLines() const;
    // The capture settings popover that the logs panel's gear button opens (none for a bare
    // window).
    CaptureSettingsPopover* captureSettingsPopover() const { return m_captureSettings; }
    // The gear button's action: opens the popover, or closes it when open.
    void toggleCaptureSettings();
    // What shows the model's alerts (none for a bare window).
    AlertPresenter* alerts() const { return m_alerts; }
    // Runs the start-up flow as showing the window does.
    void contentAppeared();

signals:
    // Files dropped on the window, one call per file.
    void fileDropped(const QUrl& url);
    // The user closed the window (it is hidden; the application keeps running).
    void closedByUser();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* buildWelcomePage();
    QWidget* buildSignInPage();
    // The welcome or sign-in window for `page`, built at its first use; null for other pages.
    QWidget* largePage(MainWindowController::Page page);
    QWidget* buildLogsPage();
    void renderPage();
    // Resizes the window around its centre, inside its screen's free area.
    void resizeKeepingCentre(const QSize& wanted);
    void fitLargePage();
    void renderLogs();

    std::optional<MainWindowParts> m_parts; // none for a bare window
    MainWindowController* m_controller = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_welcome = nullptr;
    QWidget* m_signIn = nullptr;
    std::function<QWidget*(QWidget*)> m_signInFactory;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_logs = nullptr;
    QWidget* m_empty = nullptr;
    QListWidget* m_logList = nullptr;
    QListWidget* m_timelineList = nullptr;
    QToolButton* m_gearButton = nullptr;
    CaptureSettingsPopover* m_captureSettings = nullptr;
    AlertPresenter* m_alerts = nullptr;
    bool m_reshowing = false; // the window is shown again at a new size: no content appears
};

} // namespace frambolt
