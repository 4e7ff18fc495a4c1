#pragma once

// The view state and rules of the sign-in window: three modes (sign in, create account,
// password reset), the checks made before a request, the texts of each mode and the one
// message shown. Plain value; the widget renders it.

#include <QString>

#include <optional>

namespace frambolt {

struct SignInForm {
    enum class Request { signIn, signUp, passwordReset };

    QString email;
    QString password;
    bool isSignUp = false;
    bool isForgotPassword = false;
    std::optional<QString> errorMessage;
    std::optional<QString> infoMessage;
    bool isWorking = false;

    QString title() const;
    // The line under the title; it names what the page's button does.
    QString subtitle() const;
    QString primaryButtonTitle() const;
    QString signUpLinkTitle() const;
    QString resetLinkTitle() const;
    QString googleButtonTitle() const;

    void toggleSignUp();
    void toggleForgotPassword();

    // Checks the fields and starts a request: the request and the trimmed e-mail, or none
    // (already working, or a check failed and `errorMessage` says why).
    struct Submission {
        Request request;
        QString email;
    };
    std::optional<Submission> beginSubmit();
    void finishSuccess(Request request);
    void finishFailure(const QString& description);
    // Starts the Google action (fields not read): false when a request already runs.
    bool beginGoogleSignIn();
    // The user cancelled: idle again with no message.
    void finishCancelled();

    struct Message {
        QString text;
        bool isWarning; // configuration problems and gate notices
        bool isError;
    };
    // The first message that applies: a configuration problem, then the form's error, its
    // notice, while a request runs what it waits for (`serviceNotice`), what the sign-in
    // service reports (`serviceReport`: an accounts file it could not read, its end), then
    // the gate's message.
    std::optional<Message> message(const std::optional<QString>& configurationProblem,
                                   const std::optional<QString>& gateMessage,
                                   const std::optional<QString>& serviceNotice = {},
                                   const std::optional<QString>& serviceReport = {}) const;
};

} // namespace frambolt
