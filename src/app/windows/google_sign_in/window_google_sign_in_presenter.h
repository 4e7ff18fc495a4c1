#pragma once

// Google sign-in over a window of the application: the address goes to the system browser
// through the platform layer, and the window shows GoogleSignInWaitingDialog until the
// sign-in ends.
//
// Thread contract: main thread only.

#include "cloud/google_sign_in.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace frambolt {

class GoogleSignInWaitingDialog;

class WindowGoogleSignInPresenter final : public GoogleSignInPresenter {
public:
    // The window may close first; the notice then has no window to show over.
    explicit WindowGoogleSignInPresenter(QWidget* window);
    ~WindowGoogleSignInPresenter() override;

    bool openBrowser(const QUrl& url) override;
    void waitingForBrowser(std::function<void()> cancel) override;
    void finished() override;

private:
    QPointer<QWidget> m_window;
    QPointer<GoogleSignInWaitingDialog> m_dialog;
};

// A presenter over the active window, else the first visible top-level window that is no
// popup; null when the application shows none.
std::shared_ptr<GoogleSignInPresenter> activeWindowGoogleSignInPresenter();

} // namespace frambolt
