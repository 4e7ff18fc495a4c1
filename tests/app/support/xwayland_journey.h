#pragma once

// Journeys of the whole application on a Wayland desktop's own XWayland, where a Wayland
// desktop's user meets Frambolt's windows: the test's headless sway with its XWayland
// (support/private_wayland_desktop.h), the application's windows on that XWayland, and every
// click from the compositor's virtual pointer (support/virtual_pointer.h), which sway routes to
// the surface it draws under the pointer.
//
// The application connects to its X server once, at its start, so a journey runs in a process
// of its own started on the desktop's XWayland: the suite's case (runOnTheDesktopsXWayland)
// starts the desktop and this program again with the journey's disabled case, which skips in any
// other process (XWaylandJourneyTest reads the desktop from the environment).

#include "app/support/capture_ui_test_support.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/shell/application_shell.h"
#include "capture/wayland/wayland_desktop_screen.h"

#include "support/event_loop_waits.h"
#include "support/private_sound_server.h"
#include "support/private_wayland_desktop.h"
#include "support/temp_home.h"
#include "support/virtual_pointer.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace frambolt::test {

// The desktop's portal backend that scripts/setup builds (xdg-desktop-portal-wlr 0.7 that streams
// on the headless compositor's renderer, which the installed one does not); empty where it is
// not built.
QString builtDesktopPortalBackend();

// Starts the desktop with that backend and XWayland, then this program on that XWayland with
// `filter` (its disabled cases); the case passes when that run passed, and skips where the
// desktop cannot run here or that run skipped.
void runOnTheDesktopsXWayland(PrivateWaylandDesktop::Backend backend, const QString& backendProgram,
                              const QString& filter);

// The desktop of the journey's process, its pointer, and the application on the desktop's
// XWayland, signed in for short recordings, its bar shown.
class XWaylandJourneyTest : public TempHomeTest {
protected:
    // The output's size in logical pixels: XWayland's screen.
    static constexpr QSize kLayout{1280, 720};

    void SetUp() override;
    void TearDown() override;
    // Runs after the pointer comes and before the application starts.
    virtual void startApplications() {}
    // Starts the application signed in, its bar shown (shell, panel).
    virtual void startFrambolt();
    // Makes the application's shell and its panel, not started; `adjust` changes the options
    // it is made with.
    void makeShell(const std::function<void(AppModelOptions&)>& adjust = {});

    // Which backend serves the desktop's portal.
    bool throughTheDesktopsOwnBackend() const;
    QString desktopValue(const QString& name) const;
    QStringList desktopEnvironment() const { return m_desktopEnvironment; }
    QDBusConnection desktopBus() const;
    bool swaymsg(const QString& command) const;
    // sway's tree (swaymsg -t get_tree) as JSON text.
    QByteArray swayTree() const;
    // A picture of the desktop through the compositor (grim), whole or `area`; null on failure.
    QImage grim(const QRect& area = {}) const;
    // Saves grim's picture as `name`.png in FRAMBOLT_SCREENSHOT_DIR when that is set.
    void saveScreenshot(const QString& name) const;

    bool isRecording();
    std::string logText() const;
    // The picker of that type once it shows and holds the keyboard; none after 30 s.
    template <typename Picker>
    Picker* openedPicker()
    {
        Picker* picker = nullptr;
        waitFor(
            [&] {
                picker = visibleTopLevel<Picker>();
                return picker && picker->holdsKeyboard();
            },
            30000);
        return picker;
    }
    // Clicks at the widget's centre as a hand does: once its window lies above the other
    // applications' (a hand is not faster than the restack), the pointer comes from elsewhere,
    // and the button is pressed once the widget has the pointer over it.
    void click(const QWidget& widget);
    // Drags with the button held from `from` to `to` (global pixels).
    void drag(QPoint from, QPoint to);
    // Whether `window` is drawn and no other application's window lies above it in the X
    // stacking, where XWayland looks for the window a click goes to.
    static bool isAboveOtherApplications(const QWidget& window);
    // The X server's top-level windows, front first, as xwininfo lists the root's children.
    static QString xStacking();

    PrivateSoundServer sound{PrivateSoundServer::nullSinkOnly()};
    std::unique_ptr<VirtualPointer> pointer;
    std::shared_ptr<WaylandDesktopScreen> screen;
    std::unique_ptr<ApplicationShell> shell;
    RecordingBarPanel* panel = nullptr;

private:
    QStringList m_desktopEnvironment;
    QByteArray m_previousSession;
};

} // namespace frambolt::test
