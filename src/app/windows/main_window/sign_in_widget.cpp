/*
 * Builds the sign-in window, artwork on one half and form on the other, and connects it to the
 * account services. Edits flow from the fields into m_form, and render() writes the form, the
 * session, the gate and the service notices back to the widgets; it runs after each change to any
 * of them. submit() and performGoogleSignIn() start a request through m_form, hand it to the
 * account controller and close it in a callback. Those callbacks can outlive the dialog, so they
 * go through a QPointer. A successful sign-in forgets the password before it calls
 * m_onAuthenticated.
 */
#include "app/windows/main_window/sign_in_widget.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/account/account_controller.h"
#include "app/windows/google_sign_in/window_google_sign_in_presenter.h"
#include "app/model/account/account_session.h"
#include "app/windows/onboarding/auth_buttons.h"
#include "app/flows/onboarding/canvas_geometry.h"
#include "app/windows/onboarding/logo_badge.h"
#include "app/windows/onboarding/onboarding_artwork.h"
#include "app/windows/onboarding/sign_in_artwork_backdrop.h"
#include "app/windows/onboarding/sign_in_artwork_caption.h"
#include "app/windows/onboarding/stagger_reveal.h"
#include "core/main_thread_check.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// Also the width at which the title's and message's wrapped heights are measured, so a change here
// moves the layout and the measurements together.
constexpr int formContentWidth = 352;
// The fill of the primary and Google buttons, and of the primary one in the reset page.
const QColor kSignInButtonFill = QColor::fromRgbF(0, 0, 0, 0.26f);
const QColor kResetButtonFill = QColor::fromRgbF(1, 1, 1, 0.08f);
// The window's background, as the style sheet below paints it.
const QColor kDialogBackground(0x1d, 0x1d, 0x20);

// Rules match on object names, so renaming a widget below silently drops its style.
const char* kStyleSheet = R"(
#signInDialog { background: #1d1d20; }
#signInForm { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
              stop:0 rgba(255,255,255,7), stop:1 rgba(31,31,33,41));
              border-left: 1px solid rgba(255,255,255,15); }
#signInTitle { color: rgba(255,255,255,240); font-size: 32px; }
#signInSubtitle { color: rgba(255,255,255,148); font-size: 14px; }
#signInMessage { font-size: 12px; padding: 11px 14px; border-radius: 14px;
                 background: rgba(255,255,255,13); border: 1px solid rgba(255,255,255,15); }
QLineEdit { min-height: 50px; padding: 0 16px; border-radius: 15px; font-size: 14px;
            color: rgba(255,255,255,235); background: transparent;
            border: 1px solid rgba(255,255,255,36); }
QLineEdit:focus { border: 1.5px solid palette(highlight); }
#signInDividerBar { background: rgba(255,255,255,20); }
#signInDividerText { color: rgba(255,255,255,107); font-size: 11px; }
)";

} // namespace

// The session, gate and account controller are held by reference and must outlive the dialog. The
// order of the steps matters: the entrance, the connections and render() all use widgets that the
// build methods create.
SignInDialog::SignInDialog(AccountSession& session, AccountGate& gate, AccountController& accounts,
                           std::function<void()> onAuthenticated, QWidget* parent)
    : QWidget(parent), m_session(session), m_gate(gate), m_accounts(accounts),
      m_onAuthenticated(std::move(onAuthenticated))
{
    setObjectName(QStringLiteral("signInDialog"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // gives it.
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(980, 760);
    setStyleSheet(QString::fromLatin1(kStyleSheet));

    buildArtworkPane();
    auto* formPane = new QWidget(this);
    formPane->setObjectName(QStringLiteral("signInForm"));
    formPane->setAttribute(Qt::WA_StyledBackground);
    buildHeading(*formPane);
    buildFields(*formPane);
    buildButtons(*formPane);
    auto* badge = new SignInFramboltLogoBadge(formPane);
    layOutForm(*formPane, *badge);
    setUpEntrance(*badge);

    auto* panes = new QHBoxLayout(this);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    // Equal stretch factors share the fixed 980 pixels, 490 for each pane as long as neither needs
    // more.
    panes->addWidget(m_artwork, 1);
    panes->addWidget(formPane, 1);

    connectActions();
    render();
}

void SignInDialog::buildArtworkPane()
{
    m_artwork = new SignInArtworkBackdrop(OnboardingArtwork::signInArtworks(), this);
    m_artwork->setUnderlay(kDialogBackground);
    // The caption lies over the artwork and lets the pointer through to it.
    auto* artworkLayers = new QGridLayout(m_artwork);
    artworkLayers->setContentsMargins(0, 0, 0, 0);
    artworkLayers->addWidget(new SignInArtworkCaption(m_artwork), 0, 0);
}

void SignInDialog::buildHeading(QWidget& formPane)
{
    m_title = new QLabel(&formPane);
    m_title->setObjectName(QStringLiteral("signInTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setFixedWidth(formContentWidth);
    m_subtitle = new QLabel(m_form.subtitle(), &formPane);
    m_subtitle->setObjectName(QStringLiteral("signInSubtitle"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    m_subtitle->setFixedWidth(320);
    // Wrapped lines need their full height; the centred column would squeeze them.
    m_subtitle->ensurePolished();
    // Measured after polishing, because the style sheet's font size applies only from then on and
    // decides where the lines break.
    m_subtitle->setMinimumHeight(m_subtitle->heightForWidth(320));
    m_message = new QLabel(&formPane);
    m_message->setObjectName(QStringLiteral("signInMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // The text can come from a service or an error description; as plain text, any markup in it is
    // shown literally instead of being interpreted.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setMaximumWidth(formContentWidth);
}

void SignInDialog::buildFields(QWidget& formPane)
{
    m_email = new QLineEdit(&formPane);
    m_email->setObjectName(QStringLiteral("signInEmail"));
    m_email->setPlaceholderText(QStringLiteral("Email"));
    m_password = new QLineEdit(&formPane);
    m_password->setObjectName(QStringLiteral("signInPassword"));
    m_password->setPlaceholderText(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
}

void SignInDialog::buildButtons(QWidget& formPane)
{
    m_google = new AuthPrimaryButton(kSignInButtonFill, Qt::white, &formPane);
    m_google->setObjectName(QStringLiteral("signInGoogle"));
    m_google->setLeadingMark(QStringLiteral("G"));
    m_divider = buildDivider(formPane);

    m_primary = new AuthPrimaryButton(kSignInButtonFill, Qt::white, &formPane);
    m_primary->setObjectName(QStringLiteral("signInPrimary"));
    m_signUpLink = new AuthInlineButton(0.62, &formPane);
    m_signUpLink->setObjectName(QStringLiteral("signInLink"));
    // Both links share one object name, so this property is what tells them apart.
    m_signUpLink->setProperty("role", QStringLiteral("signUpLink"));
    m_resetLink = new AuthInlineButton(0.5, &formPane);
    m_resetLink->setObjectName(QStringLiteral("signInLink"));
    m_resetLink->setProperty("role", QStringLiteral("resetLink"));
}

QWidget* SignInDialog::buildDivider(QWidget& formPane)
{
    // A bar, "OR", a bar.
    auto* divider = new QWidget(&formPane);
    auto* dividerRow = new QHBoxLayout(divider);
    dividerRow->setContentsMargins(0, 0, 0, 0);
    dividerRow->setSpacing(12);
    // The first pass adds a bar and then the text, the second only a bar. The bars alone have a
    // stretch factor, so they take the spare width equally and the text stays centred.
    for (int i = 0; i < 2; ++i) {
        auto* bar = new QWidget(divider);
        bar->setObjectName(QStringLiteral("signInDividerBar"));
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setFixedHeight(1);
        dividerRow->addWidget(bar, 1);
        if (i == 0) {
            auto* orText = new QLabel(QStringLiteral("OR"), divider);
            orText->setObjectName(QStringLiteral("signInDividerText"));
            dividerRow->addWidget(orText);
        }
    }
    return divider;
}

void SignInDialog::layOutForm(QWidget& formPane, QWidget& badge)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(14);
    column->addWidget(&badge, 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    column->addWidget(m_message);
    column->addWidget(m_google);
    column->addWidget(m_divider);
    column->addWidget(m_email);
    column->addWidget(m_password);
    column->addWidget(m_primary);
    column->addWidget(m_signUpLink, 0, Qt::AlignHCenter);
    column->addWidget(m_resetLink, 0, Qt::AlignHCenter);

    auto* columnHost = new QWidget(&formPane);
    columnHost->setLayout(column);
    // At most 352 + 84 = 436 pixels. In a 490 pixel pane the two 42 pixel margins below leave 406,
    // so there the margins are the tighter limit.
    columnHost->setMaximumWidth(formContentWidth + 84);
    auto* formLayout = new QVBoxLayout(&formPane);
    formLayout->setContentsMargins(42, 0, 42, 0);
    // This stretch and the one after the column share the free height, which keeps the form
    // centred when the password field or the Google button is hidden.
    formLayout->addStretch();
    formLayout->addWidget(columnHost, 0, Qt::AlignHCenter);
    formLayout->addStretch();
}

void SignInDialog::setUpEntrance(QWidget& badge)
{
    // The form's elements enter one after the other, 80 ms apart, in this order.
    const std::vector<std::pair<QWidget*, long long>> entrance{
        {&badge, 1},    {m_title, 2},      {m_subtitle, 3}, {m_message, 4},
        {m_google, 5},  {m_divider, 6},    {m_email, 7},    {m_password, 7},
        {m_primary, 8}, {m_signUpLink, 9}, {m_resetLink, 9}};
    // Equal numbers enter together: the e-mail and password fields share 7, the two links share 9.
    // With steps of 80 ms, the fields follow the badge by (7 - 1) * 80 = 480 ms.
    for (const auto& [element, index] : entrance) {
        m_reveals.push_back(new StaggerRevealModifier(*element, index, 18, RevealTiming::gate()));
        // Shown until the window appears, which replays the entrance from hidden.
        m_reveals.back()->jumpTo(true);
    }
}

void SignInDialog::connectActions()
{
    // textChanged also fires for setText(), so clearing a field from code reaches the form too,
    // provided the text really changed.
    connect(m_email, &QLineEdit::textChanged, this, [this](const QString& t) { m_form.email = t; });
    connect(m_password, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_form.password = t; });
    connect(m_primary, &QAbstractButton::clicked, this, &SignInDialog::submit);
    connect(m_google, &QAbstractButton::clicked, this, &SignInDialog::performGoogleSignIn);
    connect(m_signUpLink, &QAbstractButton::clicked, this, [this] {
        m_form.toggleSignUp();
        render();
    });
    connect(m_resetLink, &QAbstractButton::clicked, this, [this] {
        m_form.toggleForgotPassword();
        render();
    });
    // Taken before connecting, so the first signal is compared with the state the dialog was built
    // in.
    m_signedIn = m_session.hasAuthenticatedSession();
    connect(&m_session, &AccountSession::authStateChanged, this, [this] {
        const bool signedIn = m_session.hasAuthenticatedSession();
        // The signal can arrive without a sign-in or sign-out; a half-typed password is then kept.
        // A change in either direction clears it.
        if (signedIn != m_signedIn)
            forgetPassword();
        m_signedIn = signedIn;
        render();
    });
    connect(&m_gate, &AccountGate::gateChanged, this, &SignInDialog::render);
    connect(&m_accounts.authService(), &AuthService::identityServiceNoticeChanged, this,
            &SignInDialog::render);
    connect(&m_accounts.authService(), &AuthService::localServiceReportChanged, this,
            &SignInDialog::render);
}

void SignInDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The host showing the window again (after a sign-in, a log-out, the logs panel) starts
    // it afresh; a window brought back from the task bar keeps what was typed. A request
    // under way keeps its form.
    if (!event->spontaneous() && !m_form.isWorking)
        startAfresh();
    // Every appearance restarts the slideshow and replays the entrance.
    m_artwork->setCycleOrigin(onboardingSecondsNow());
    // All elements go to hidden at once here; the timer below then starts their entrance from that
    // state on the next turn of the event loop.
    for (StaggerRevealModifier* reveal : m_reveals)
        reveal->jumpTo(false);
    QPointer<SignInDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        // The window may have been hidden or destroyed before the timer fires.
        if (!self || !self->isVisible())
            return;
        for (StaggerRevealModifier* reveal : self->m_reveals)
            reveal->setVisible(true);
    });
}

void SignInDialog::forgetPassword()
{
    // setText, unlike clear(), leaves nothing to undo.
    m_password->setText(QString());
    // Cleared directly as well: with the field already empty, setText() emits no textChanged and
    // the form would keep its own copy.
    m_form.password.clear();
}

void SignInDialog::startAfresh()
{
    // Replacing the form first also returns it to the sign-in mode; the field changes that follow
    // only write empty texts into the new form.
    m_form = SignInForm{};
    m_email->setText(QString());
    forgetPassword();
    render();
}

// Writes the whole view from the current state, so it can be called at any time and any number of
// times. It leaves the text in the two input fields alone, which keeps what the user is typing.
void SignInDialog::render()
{
    m_title->setText(m_form.title());
    m_title->ensurePolished();
    // Measured again for each text, since the two titles can wrap to different numbers of lines.
    m_title->setMinimumHeight(m_title->heightForWidth(formContentWidth));
    m_subtitle->setText(m_form.subtitle());
    // Each page's line wraps on its own: its full height, or the column clips it.
    m_subtitle->setMinimumHeight(m_subtitle->heightForWidth(m_subtitle->width()));
    // While a request runs the button names it too, for example "Working… Create Account".
    m_primary->setText(m_form.isWorking ? QStringLiteral("Working…") + QLatin1Char(' ') +
                                              m_form.primaryButtonTitle()
                                        : m_form.primaryButtonTitle());
    m_primary->setEnabled(!m_form.isWorking);
    m_primary->setFill(m_form.isForgotPassword ? kResetButtonFill : kSignInButtonFill);
    // Asked at each render, so the button and its divider appear or vanish together when
    // availability changes.
    const bool offersGoogle = m_session.isGoogleSignInAvailable();
    m_google->setVisible(offersGoogle);
    m_divider->setVisible(offersGoogle);
    m_google->setText(m_form.googleButtonTitle());
    m_google->setEnabled(!m_form.isWorking);
    m_signUpLink->setText(m_form.signUpLinkTitle());
    m_resetLink->setText(m_form.resetLinkTitle());
    // Only hidden: the typed password stays and is there again when the user leaves the reset
    // page.
    m_password->setVisible(!m_form.isForgotPassword);

    std::optional<QString> configurationProblem;
    // A configuration error in the account status comes first; the service's own is used only
    // without one.
    if (m_session.authStatus().kind == FramboltAuthStatus::Kind::configurationError)
        configurationProblem = m_session.authStatus().message;
    else
        configurationProblem = m_accounts.authService().configurationError();
    const AuthService& auth = m_accounts.authService();
    const auto message = m_form.message(configurationProblem, m_gate.authenticationGateMessage(),
                                        auth.identityServiceNotice(), auth.localServiceReport());
    m_message->setVisible(message.has_value());
    if (message) {
        m_message->setText(message->text);
        // As the subtitle: a message of several lines needs its full height, or the fixed
        // window's column cuts its last line.
        m_message->ensurePolished();
        m_message->setMinimumHeight(m_message->heightForWidth(formContentWidth));
        // Sets the text colour alone, so the height measured above still holds and padding,
        // background and border still come from the dialog's style sheet. An error is red, a
        // warning orange, anything else near white.
        m_message->setStyleSheet(message->isError ? QStringLiteral("color: rgba(255,69,58,224);")
                                 : message->isWarning
                                     ? QStringLiteral("color: rgba(255,159,10,230);")
                                     : QStringLiteral("color: rgba(255,255,255,209);"));
    }
}

void SignInDialog::submit()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto submission = m_form.beginSubmit();
    // Drawn before the early return, because a refused form has to show its error; an accepted one
    // shows the working state and disables both buttons.
    render();
    if (!submission)
        return;
    QPointer<SignInDialog> self(this);
    const auto request = submission->request;
    if (request == SignInForm::Request::passwordReset) {
        m_accounts.sendPasswordReset(submission->email, [self](auto result) {
            if (!self)
                return;
            // The error description goes to the user as it stands, through the form's error
            // message.
            if (result)
                self->m_form.finishSuccess(SignInForm::Request::passwordReset);
            else
                self->m_form.finishFailure(result.error().description());
            self->render();
        });
        return;
    }
    // Shared by sign-up and sign-in; the captured request tells finishSuccess() which of them
    // ended.
    auto done = [self, request](std::expected<AuthSignInResult, AuthError> result) {
        if (!self)
            return;
        if (result) {
            // Done before the hand-off, so the password is gone from the field and the form
            // whatever the callback does with the window.
            self->forgetPassword();
            if (self->m_onAuthenticated)
                self->m_onAuthenticated();
            // The callback may have destroyed the dialog, so the pointer is checked a second time.
            // Until finishSuccess() the form still counts as working, so a show event during the
            // callback does not reset it.
            if (!self)
                return;
            self->m_form.finishSuccess(request);
        } else {
            self->m_form.finishFailure(result.error().description());
        }
        self->render();
    };
    // The address is the trimmed copy from the submission, while the password comes from the form
    // exactly as typed.
    if (request == SignInForm::Request::signUp)
        m_accounts.signUp(submission->email, m_form.password, done);
    else
        m_accounts.signIn(submission->email, m_form.password, done);
}

void SignInDialog::performGoogleSignIn()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A refusal changes nothing in the form, so there is nothing to render.
    if (!m_form.beginGoogleSignIn())
        return;
    // The gate's message is dropped only once a request has really begun. The form is already
    // working here, so a render triggered by the gate shows the right state.
    m_gate.clearAuthenticationGateMessage();
    render();
    QPointer<SignInDialog> self(this);
    // The presenter is given the top-level window that holds this widget, and is owned through a
    // shared pointer.
    m_accounts.signInWithGoogle(
        [self](std::expected<AuthSignInResult, AuthError> result) {
            if (!self)
                return;
            if (result) {
                self->forgetPassword();
                if (self->m_onAuthenticated)
                    self->m_onAuthenticated();
                if (!self)
                    return;
                // Reported as a plain sign-in even from the sign-up page; neither leaves a notice.
                self->m_form.finishSuccess(SignInForm::Request::signIn);
            } else if (result.error().is(AuthServiceError::googleSignInCancelled)) {
                // Cancelling is the user's choice, not a failure, so the form goes idle without an
                // error text.
                self->m_form.finishCancelled();
            } else {
                self->m_form.finishFailure(result.error().description());
            }
            self->render();
        },
        std::make_shared<WindowGoogleSignInPresenter>(window()));
}

} // namespace frambolt
