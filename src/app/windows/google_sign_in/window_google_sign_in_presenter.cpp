/*
 * Opens the sign-in address in the browser and shows at most one current waiting notice over a
 * window. Both window and notice are held by QPointer, so either may be destroyed first.
 */
#include "app/windows/google_sign_in/window_google_sign_in_presenter.h"

#include "app/windows/google_sign_in/google_sign_in_waiting_dialog.h"
#include "core/main_thread_check.h"
#include "platform/browser_opener.h"

#include <QApplication>

namespace frambolt {

WindowGoogleSignInPresenter::WindowGoogleSignInPresenter(QWidget* window) : m_window(window) {}

WindowGoogleSignInPresenter::~WindowGoogleSignInPresenter()
{
    // Destroying the presenter closes its notice without running the cancel callback.
    finished();
}

bool WindowGoogleSignInPresenter::openBrowser(const QUrl& url)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return openInBrowser(url);
}

void WindowGoogleSignInPresenter::waitingForBrowser(std::function<void()> cancel)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A notice from an earlier wait is dismissed first, uncancelled.
    finished();
    if (!m_window)
        return;
    m_dialog = new GoogleSignInWaitingDialog(std::move(cancel), m_window);
    // Returns at once; no nested event loop runs here.
    m_dialog->open();
}

void WindowGoogleSignInPresenter::finished()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_dialog)
        m_dialog->dismiss();
    // The dismissed dialog is deleted later, so the pointer would not be null yet.
    m_dialog.clear();
}

std::shared_ptr<GoogleSignInPresenter> activeWindowGoogleSignInPresenter()
{
    QWidget* window = QApplication::activeWindow();
    if (!window) {
        for (QWidget* candidate : QApplication::topLevelWidgets()) {
            if (candidate->isVisible() && candidate->isWindow() &&
                !candidate->windowFlags().testFlag(Qt::Popup)) {
                window = candidate;
                break;
            }
        }
    }
    if (!window)
        return nullptr;
    return std::make_shared<WindowGoogleSignInPresenter>(window->window());
}

} // namespace frambolt
