/*
 * Drives the sign-in form as a plain object, setting its fields and reading back its texts without
 * opening a window. One test flips the mode toggles and reads the titles after each step. Another
 * gives different field values to beginSubmit, which answers with either a stored error or a
 * submission. The last follows requests to finishSuccess or finishFailure and checks which of
 * several competing texts message() picks.
 */
#include "app/windows/main_window/sign_in_form.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(SignInForm, ModesGiveTheirTexts)
{
    SignInForm form;
    EXPECT_EQ(form.title(), "Sign In to Frambolt");
    EXPECT_TRUE(form.subtitle().contains("Sign in to unlock"));
    EXPECT_EQ(form.primaryButtonTitle(), "Sign In");
    EXPECT_EQ(form.signUpLinkTitle(), "Don't have an account? Sign Up");
    form.toggleSignUp();
    EXPECT_EQ(form.title(), "Create your Frambolt account");
    // Nothing on the sign-up page still speaks of signing in, but the way back.
    EXPECT_TRUE(form.subtitle().contains("Create an account to unlock"));
    EXPECT_FALSE(form.subtitle().contains("Sign in", Qt::CaseInsensitive));
    EXPECT_EQ(form.primaryButtonTitle(), "Create Account");
    EXPECT_EQ(form.googleButtonTitle(), "Sign Up with Google");
    // Both flags are set after this call, and reset mode decides the button text ahead of sign-up.
    form.toggleForgotPassword();
    EXPECT_TRUE(form.isSignUp); // the reset link keeps the sign-up flag
    EXPECT_EQ(form.primaryButtonTitle(), "Send Password Reset");
    EXPECT_EQ(form.resetLinkTitle(), "Back to Sign In");
    // From both flags set, a single call clears reset mode and also flips isSignUp from true to
    // false, which ends in plain sign-in.
    form.toggleSignUp(); // the sign-up link leaves reset mode
    EXPECT_FALSE(form.isForgotPassword);
    EXPECT_FALSE(form.isSignUp);
}

TEST(SignInForm, ChecksBeforeAnyRequest)
{
    // A row sets either error or request, not both. The else branch below relies on this when it
    // dereferences c.error.
    struct Case {
        const char* name;
        QString email;
        QString password;
        bool forgot;
        std::optional<QString> error;
        std::optional<SignInForm::Request> request;
    };
    const std::vector<Case> cases{
        {"blank e-mail", " \n ", "pw", false, "Please enter your email address.", std::nullopt},
        {"empty password", "a@example.test", "", false, "Please enter your password.",
         std::nullopt},
        {"blank password is a password", " a@example.test ", "   ", false, std::nullopt,
         SignInForm::Request::signIn},
        {"reset needs no password", "a@example.test", "", true, std::nullopt,
         SignInForm::Request::passwordReset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignInForm form;
        form.email = c.email;
        form.password = c.password;
        form.isForgotPassword = c.forgot;
        // Planted so the row can tell the outcomes apart: a refused submit leaves this notice in
        // place, an accepted one clears it.
        form.infoMessage = "earlier notice";
        auto submission = form.beginSubmit();
        EXPECT_EQ(form.errorMessage, c.error);
        // ASSERT rather than EXPECT, because the lines below dereference optionals that must
        // agree. A mismatch ends the whole test, including the rows not yet run.
        ASSERT_EQ(submission.has_value(), c.request.has_value());
        if (submission) {
            EXPECT_EQ(submission->request, *c.request);
            EXPECT_EQ(submission->email, "a@example.test");
            EXPECT_TRUE(form.isWorking);
            EXPECT_FALSE(form.infoMessage);
            EXPECT_FALSE(form.beginSubmit()); // one request at a time
        } else {
            EXPECT_EQ(form.infoMessage, "earlier notice");
            // The error shows before the older notice.
            EXPECT_EQ(form.message(std::nullopt, std::nullopt)->text, *c.error);
        }
    }
}

TEST(SignInForm, MessageOrderAndResults)
{
    SignInForm form;
    form.email = "a@example.test";
    form.isForgotPassword = true;
    ASSERT_TRUE(form.beginSubmit());
    form.finishSuccess(SignInForm::Request::passwordReset);
    EXPECT_FALSE(form.isWorking);
    EXPECT_EQ(form.message(std::nullopt, "gate")->text,
              "Password reset email sent. Please check your inbox.");
    // The failure replaces the reset notice as the text shown, although no new beginSubmit came
    // before it.
    form.finishFailure("The email address is badly formatted.");
    const auto error = form.message(std::nullopt, "gate");
    EXPECT_TRUE(error->isError);
    // The stored error is still set here, so this proves that a configuration problem outranks it,
    // and that it is marked as a warning.
    const auto configuration =
        form.message("Firebase auth is not configured. Missing: App ID.", "gate");
    EXPECT_TRUE(configuration->isWarning);
    EXPECT_EQ(configuration->text, "Firebase auth is not configured. Missing: App ID.");
    // A fresh form has no result of its own, so the gate text, lowest in rank here, comes through.
    EXPECT_EQ(SignInForm{}.message(std::nullopt, "gate")->text, "gate");
    EXPECT_FALSE(SignInForm{}.message(std::nullopt, std::nullopt));

    // What a running request waits for shows in white while it runs, and behind a
    // configuration problem; once the request ended, its answer shows instead.
    const QString waiting = "Waiting for the sign-in service at 127.0.0.1:9099…";
    SignInForm running;
    running.email = "a@example.test";
    running.password = "pw";
    ASSERT_TRUE(running.beginSubmit());
    const auto notice = running.message(std::nullopt, std::nullopt, waiting);
    EXPECT_EQ(notice->text, waiting);
    EXPECT_FALSE(notice->isError || notice->isWarning);
    EXPECT_EQ(running.message("Missing: App ID.", std::nullopt, waiting)->text, "Missing: App ID.");
    running.finishFailure("The sign-in service at 127.0.0.1:9099 did not answer.");
    EXPECT_EQ(running.message(std::nullopt, std::nullopt, waiting)->text,
              "The sign-in service at 127.0.0.1:9099 did not answer.");
    // The waiting text counts only during a request: an idle form given the same text shows
    // nothing.
    EXPECT_FALSE(SignInForm{}.message(std::nullopt, std::nullopt, waiting));
}

} // namespace
} // namespace frambolt
