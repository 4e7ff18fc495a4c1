/*
 * Holds the sign-in window's state as plain data and derives its texts from two mode flags. A
 * request opens with beginSubmit() or beginGoogleSignIn(), which set isWorking and clear old
 * messages, and must be closed by one of the finish methods, or each later start is refused.
 * message() ranks the form's own messages with those passed in by the caller and returns one at
 * most.
 */
#include "app/windows/main_window/sign_in_form.h"

namespace frambolt {

QString SignInForm::title() const
{
    return isSignUp ? QStringLiteral("Create your Frambolt account")
                    : QStringLiteral("Sign In to Frambolt");
}

QString SignInForm::subtitle() const
{
    return isSignUp ? QStringLiteral("Frambolt is a native AI video editor and screen recorder. "
                                     "Create an account to unlock capture, editing, and "
                                     "cloud-backed account access.")
                    : QStringLiteral("Frambolt is a native AI video editor and screen recorder. "
                                     "Sign in to unlock capture, editing, and cloud-backed "
                                     "account access.");
}

QString SignInForm::primaryButtonTitle() const
{
    // Tested first because isSignUp can still be set while the reset page shows.
    if (isForgotPassword)
        return QStringLiteral("Send Password Reset");
    return isSignUp ? QStringLiteral("Create Account") : QStringLiteral("Sign In");
}

QString SignInForm::signUpLinkTitle() const
{
    return isSignUp ? QStringLiteral("Already have an account? Sign In")
                    : QStringLiteral("Don't have an account? Sign Up");
}

QString SignInForm::resetLinkTitle() const
{
    return isForgotPassword ? QStringLiteral("Back to Sign In")
                            : QStringLiteral("Forgot password?");
}

QString SignInForm::googleButtonTitle() const
{
    return isSignUp ? QStringLiteral("Sign Up with Google") : QStringLiteral("Sign In with Google");
}

void SignInForm::toggleSignUp()
{
    isSignUp = !isSignUp;
    // Changing between sign-in and sign-up also leaves the reset page.
    isForgotPassword = false;
    errorMessage.reset();
    infoMessage.reset();
}

void SignInForm::toggleForgotPassword()
{
    isForgotPassword = !isForgotPassword;
    errorMessage.reset();
    infoMessage.reset();
}

std::optional<SignInForm::Submission> SignInForm::beginSubmit()
{
    if (isWorking)
        return std::nullopt;
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty()) {
        errorMessage = QStringLiteral("Please enter your email address.");
        return std::nullopt;
    }
    // The password is used as typed: not trimmed, blanks allowed.
    if (!isForgotPassword && password.isEmpty()) {
        errorMessage = QStringLiteral("Please enter your password.");
        return std::nullopt;
    }
    // Set only once the checks have passed, so a refused form stays idle and can be submitted
    // again.
    isWorking = true;
    errorMessage.reset();
    infoMessage.reset();
    // The reset flag wins when both flags are set, as in primaryButtonTitle().
    const Request request = isForgotPassword ? Request::passwordReset
                            : isSignUp       ? Request::signUp
                                             : Request::signIn;
    return Submission{request, trimmed};
}

void SignInForm::finishSuccess(Request request)
{
    // Only a reset leaves a notice; the other requests end without a text.
    if (request == Request::passwordReset)
        infoMessage = QStringLiteral("Password reset email sent. Please check your inbox.");
    isWorking = false;
}

void SignInForm::finishFailure(const QString& description)
{
    errorMessage = description;
    isWorking = false;
}

bool SignInForm::beginGoogleSignIn()
{
    if (isWorking)
        return false;
    isWorking = true;
    errorMessage.reset();
    infoMessage.reset();
    return true;
}

void SignInForm::finishCancelled()
{
    // No message needs clearing, since beginGoogleSignIn() removed them when the request started.
    isWorking = false;
}

std::optional<SignInForm::Message> SignInForm::message(
    const std::optional<QString>& configurationProblem, const std::optional<QString>& gateMessage,
    const std::optional<QString>& serviceNotice, const std::optional<QString>& serviceReport) const
{
    if (configurationProblem)
        return Message{*configurationProblem, true, false};
    if (errorMessage)
        return Message{*errorMessage, false, true};
    if (infoMessage)
        return Message{*infoMessage, false, false};
    // Starting a request clears the error and the notice, so this text can surface while the
    // request runs. With isWorking false it is skipped, and a service report or the gate's message
    // may take its place.
    if (serviceNotice && isWorking)
        return Message{*serviceNotice, false, false};
    if (serviceReport)
        return Message{*serviceReport, true, false};
    if (gateMessage)
        return Message{*gateMessage, true, false};
    return std::nullopt;
}

} // namespace frambolt
