#include "app/windows/google_sign_in/window_google_sign_in_presenter.h"

#include "app/windows/google_sign_in/google_sign_in_waiting_dialog.h"
#include "platform/browser_opener.h"

namespace frambolt {

WindowGoogleSignInPresenter::WindowGoogleSignInPresenter(QWidget* window) : m_window(window) {}

WindowGoogleSignInPresenter::~WindowGoogleSignInPresenter()
{
    finished();
}

bool WindowGoogleSignInPresenter::openBrowser(const QUrl& url)
{
    return openInBrowser(url);
}

void WindowGoogleSignInPresenter::waitingForBrowser(std::function<void()> cancel)
{
    finished();
    if (!m_window)
        return;
    m_dialog = new GoogleSignInWaitingDialog(std::move(cancel), m_window);
    m_dialog->open();
}

void WindowGoogleSignInPresenter::finished()
{
    if (m_dialog)
        m_dialog->dismiss();
    m_dialog.clear();
}

} // namespace frambolt
