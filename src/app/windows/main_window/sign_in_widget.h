#pragma once

// The sign-in window that a signed-out user meets in the main window: e-mail and password
// sign-in, account creation and password-reset mail, with the authentication layer's
// configuration problem shown first. All account work goes through AccountController.
//
// Thread contract: main thread only.

#include "app/windows/main_window/sign_in_form.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;

namespace frambolt {

class AccountController;
class AuthInlineButton;
class AuthPrimaryButton;
class AccountGate;
class AccountSession;
class SignInArtworkBackdrop;
class StaggerRevealModifier;

class SignInDialog : public QWidget {
    Q_OBJECT
public:
    // `onAuthenticated` runs after a successful sign-in or account creation.
    SignInDialog(AccountSession& session, AccountGate& gate, AccountController& accounts,
                 std::function<void()> onAuthenticated, QWidget* parent = nullptr);

    const SignInForm& form() const { return m_form; }

    // The primary action (also the primary button's click).
    void submit();
    // The Google button's action.
    void performGoogleSignIn();

    SignInArtworkBackdrop* artworkBackdrop() const { return m_artwork; }
    const std::vector<StaggerRevealModifier*>& reveals() const { return m_reveals; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The constructor's steps, in order: the widgets of each part of the window, the form's
    // column, its entrance and the actions.
    void buildArtworkPane();
    void buildHeading(QWidget& formPane);
    void buildFields(QWidget& formPane);
    void buildButtons(QWidget& formPane);
    QWidget* buildDivider(QWidget& formPane);
    void layOutForm(QWidget& formPane, QWidget& badge);
    void setUpEntrance(QWidget& badge);
    void connectActions();
    void render();
    // The password leaves the field and the form: once a sign-in succeeded, and when the
    // account signs out, so the next person at the desk finds it empty.
    void forgetPassword();
    // Back to the initial values of every field, mode and message.
    void startAfresh();

    AccountSession& m_session;
    AccountGate& m_gate;
    AccountController& m_accounts;
    std::function<void()> m_onAuthenticated;
    SignInForm m_form;
    // Whether an account was signed in at the last state report: a change either way
    // forgets the password.
    bool m_signedIn = false;

    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_message = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_password = nullptr;
    AuthPrimaryButton* m_primary = nullptr;
    AuthPrimaryButton* m_google = nullptr;
    QWidget* m_divider = nullptr;
    AuthInlineButton* m_signUpLink = nullptr;
    AuthInlineButton* m_resetLink = nullptr;
    SignInArtworkBackdrop* m_artwork = nullptr;
    std::vector<StaggerRevealModifier*> m_reveals;
};

} // namespace frambolt
