#pragma once

// The account actions of the app model: sign-in, account creation and password-reset mail
// through the authentication service, sign-out and the menu-bar log-out. Each applies the
// result to the model and writes the model's log lines. It holds no window: a Google sign-in
// asks the presenter factory it was given for what shows the sign-in over a window.
//
// Thread contract: main thread only; callbacks run on the main thread.

#include "app/model/state/app_model_state.h"
#include "cloud/auth_service.h"

#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>
#include <memory>

namespace frambolt {

class AccountGate;
class AccountSession;
class AppLog;
class GoogleSignInPresenter;

// Makes the presenter of one Google sign-in over the window it should run over (the windows
// layer picks it: the active window, else the first visible one). Null when there is none.
using GoogleSignInPresenterFactory = std::function<std::shared_ptr<GoogleSignInPresenter>()>;

class AccountController : public QObject {
    Q_OBJECT
public:
    using SignInCallback = std::function<void(std::expected<AuthSignInResult, AuthError>)>;

    // The service outlives the controller; the session, the log and the gate are not used
    // once gone.
    struct Collaborators {
        AccountSession& session;
        AppLog& log;
        AccountGate& gate;
        AuthService& auth;
        // Shows an alert in the main window.
        std::function<void(FramboltAlert)> presentAlert;
    };

    // Without `presenters` a Google sign-in has no window and fails with
    // missingPresentationWindow.
    explicit AccountController(Collaborators collaborators,
                               GoogleSignInPresenterFactory presenters = {},
                               QObject* parent = nullptr);

    void signIn(const QString& email, const QString& password, SignInCallback done);
    void signUp(const QString& email, const QString& password, SignInCallback done);
    // Google sign-in in the system browser over the window of `presenter`: the one given,
    // else the one the factory makes; without any it fails with missingPresentationWindow.
    // Logged as "Signed in with Google: " + the user.
    void signInWithGoogle(SignInCallback done,
                          std::shared_ptr<GoogleSignInPresenter> presenter = nullptr);
    void sendPasswordReset(const QString& email,
                           std::function<void(std::expected<void, AuthError>)> done);
    std::expected<void, AuthError> signOutUser();
    // Never fails: a failure is logged and shown as the alert "Couldn't Log Out".
    void logOutFromMenuBar();

    // Publishes a sign-in's user and profile as the signed-in state.
    void applyAuthenticatedResult(const AuthSignInResult& result);
    // Reads the current user's profile again and publishes it; true on success, the
    // service's error unchanged otherwise (the model is then untouched).
    void refreshAuthenticatedProfile(std::function<void(std::expected<bool, AuthError>)> done);

    AuthService& authService() { return m_auth; }

private:
    void finishSignIn(std::expected<AuthSignInResult, AuthError> result, const QString& logPrefix,
                      const SignInCallback& done);

    QPointer<AccountSession> m_session;
    QPointer<AppLog> m_log;
    QPointer<AccountGate> m_gate;
    AuthService& m_auth;
    std::function<void(FramboltAlert)> m_presentAlert;
    GoogleSignInPresenterFactory m_presenters;
};

} // namespace frambolt
