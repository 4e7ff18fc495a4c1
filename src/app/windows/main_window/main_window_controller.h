#pragma once

#include "app/windows/capture/capture_overlay_panel_manager.h"
#include "app/windows/main_window/startup_parts.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace frambolt {

// Which of its four states the main window shows, and the start-up flow that runs each time
// its content comes on screen. The model and the window talk through the stored Booleans
// "frambolt.permissions.setup.forceShow" and "frambolt.permissions.setup.dismissed".
//
// Thread contract: main thread only.
class MainWindowController : public QObject {
    Q_OBJECT
public:
    enum class Page { welcome, signIn, logs, empty };

    explicit MainWindowController(const StartupParts& parts, QObject* parent = nullptr);
    ~MainWindowController() override;

    // The recording bar the window shows and hides; it must outlive the controller. Without
    // one, the two recording-bar signals below stand in for it.
    void setOverlayManager(CaptureOverlayPanelManager* overlay) { m_overlay = overlay; }

    // First match wins: the permission guide, the sign-in gate, the logs panel, nothing.
    Page page() const;
    bool showPermissionWelcome() const { return m_showPermissionWelcome; }

    // The start-up flow: forced guide, logs shortcut, permissions, then the first
    // authentication state (waited for without a time limit) decides the page.
    void contentAppeared();
    // The welcome dialog closed; `completed` is true when the user finished it.
    void welcomeClosed(bool completed);
    // The sign-in dialog's hand-offs. A success hides the window and, on the next turn of
    // the event loop, resumes the action the gate interrupted (or shows the recording bar).
    void signInClosed();
    void signInSucceeded();

signals:
    void pageChanged();
    // The window should be ordered out (not closed).
    void hideRequested();
    // The floating recording bar should show (signed in) or hide.
    void showRecordingBarRequested();
    void hideRecordingBarRequested();

private:
    bool forceShow() const;
    void setForceShow(bool value);
    void setDismissed(bool value);
    void setShowWelcome(bool value);
    void forceShowChanged();
    CaptureOverlayPanelManager& overlay();

    StartupParts m_parts;
    CaptureOverlayPanelManager* m_overlay = nullptr;
    std::unique_ptr<CaptureOverlayPanelManager> m_signalOverlay;
    bool m_showPermissionWelcome = false;
};

} // namespace frambolt
