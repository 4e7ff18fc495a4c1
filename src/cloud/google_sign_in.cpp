/*
 * Runs one Google sign-in at a time and reports its end through a single callback. start() picks
 * one of two flows; both open the loopback listener first, because its redirect URI goes into the
 * request, and then send the browser to a sign-in page. The browser's return reaches
 * handleCallback(), which either reads the tokens straight from the URL or trades a code for them
 * over HTTP. Success, failure, time-out and cancellation all meet in finish(), and a non-empty
 * m_done is the mark of a live run that late replies check before they touch anything.
 */
#include "cloud/google_sign_in.h"

#include "cloud/google_loopback_listener.h"
#include "cloud/identity_client.h"
#include "core/main_thread_check.h"

#include <QPointer>

namespace frambolt {

namespace {

bool hasText(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

AuthError browserFailure(const char* sentence)
{
    return AuthError::service(AuthServiceError::googleBrowserFlowFailed,
                              QString::fromLatin1(sentence));
}

} // namespace

// The desktop flow dereferences googleClientID without a further check, so this test must keep
// demanding it. An ID that is present but empty counts as missing and selects the service's
// browser flow.
bool GoogleSignInFlow::usesDesktopClient(const FramboltFirebaseConfiguration& configuration)
{
    return hasText(configuration.googleClientID) && hasText(configuration.reversedGoogleClientID);
}

GoogleSignInFlow::GoogleSignInFlow(HttpClient& http, IdentityClient& identity, Settings settings,
                                   std::shared_ptr<GoogleSignInPresenter> presenter,
                                   QObject* parent)
    : QObject(parent), m_http(http), m_identity(identity), m_settings(std::move(settings)),
      m_presenter(std::move(presenter)), m_listener(new GoogleLoopbackListener(this))
{
    m_timeLimit.setSingleShot(true);
    connect(&m_timeLimit, &QTimer::timeout, this,
            [this] { finish(std::unexpected(browserFailure("Google sign-in timed out."))); });
    connect(m_listener, &GoogleLoopbackListener::callbackReceived, this,
            &GoogleSignInFlow::handleCallback);
}

GoogleSignInFlow::~GoogleSignInFlow()
{
    // The caller still hears of a run it drops.
    cancel();
}

// The choice of flow is stored because handleCallback() must later read the callback the same way.
// The clock starts before the flow, so a flow that fails at once stops it again in finish(). In
// that case `done` runs before start() returns.
void GoogleSignInFlow::start(Done done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_done = std::move(done);
    m_desktopClient = usesDesktopClient(m_settings.configuration);
    m_timeLimit.start(m_settings.timeLimit);
    if (m_desktopClient)
        startDesktopClientFlow();
    else
        startServiceBrowserFlow();
}

void GoogleSignInFlow::cancel()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_done)
        finish(std::unexpected(AuthError::service(AuthServiceError::googleSignInCancelled)));
}

void GoogleSignInFlow::startDesktopClientFlow()
{
    // Base64url turns 3 bytes into 4 characters, so 48 bytes give a verifier of 64, within the 43
    // to 128 that PKCE allows, and the 24 bytes of the state give 32.
    m_codeVerifier = randomUrlSafeToken(48);
    m_state = QString::fromLatin1(randomUrlSafeToken(24));
    // Gives the listener a failure text, or nothing when the callback is usable. It makes the same
    // checks in the same order as handleCallback(), so a change to one belongs in the other, or
    // the listener's message and the run's result disagree.
    const auto pageMessage = [](const QString& callbackURL) -> std::optional<QString> {
        const OAuthArguments arguments = callbackArguments(callbackURL);
        if (auto error = arguments.find(QStringLiteral("error")); error != arguments.end()) {
            auto description = arguments.find(QStringLiteral("error_description"));
            return description != arguments.end() ? description->second : error->second;
        }
        if (arguments.find(QStringLiteral("code")) == arguments.end() ||
            arguments.at(QStringLiteral("code")).isEmpty())
            return authServiceErrorDescription(AuthServiceError::googleTokenMissing);
        return std::nullopt;
    };
    if (!m_listener->listen(m_state, pageMessage)) {
        finish(std::unexpected(
            browserFailure("Frambolt could not start the Google sign-in browser session.")));
        // finish() may have led the caller to destroy this flow, so no member may be touched after
        // it.
        return;
    }
    // Only the challenge, a hash of the verifier, travels through the browser. The verifier stays
    // in m_codeVerifier until the token request proves that both came from the same run.
    GoogleAuthorizationRequest request{*m_settings.configuration.googleClientID,
                                       m_listener->redirectURI(), pkceCodeChallenge(m_codeVerifier),
                                       m_state};
    openBrowser(request.url(m_settings.endpoints));
}

void GoogleSignInFlow::startServiceBrowserFlow()
{
    // Runs the same two steps as the service branch of handleCallback(): first the callback's own
    // error, then whether its tokens make a credential.
    const auto pageMessage = [](const QString& callbackURL) -> std::optional<QString> {
        auto payload = extractGoogleCallbackPayload(callbackURL);
        if (!payload)
            return payload.error().description();
        if (auto credential = googleCredential(*payload); !credential)
            return credential.error().description();
        return std::nullopt;
    };
    if (!m_listener->listen(std::nullopt, pageMessage)) {
        finish(std::unexpected(
            browserFailure("Frambolt could not start the Google sign-in browser session.")));
        return;
    }
    const QString continueUri = m_listener->redirectURI();
    // The reply can arrive after the flow is gone, so the handler holds a guarded pointer that
    // turns null with it instead of a bare `this`.
    QPointer<GoogleSignInFlow> self(this);
    m_identity.createAuthUri(
        kGoogleProviderID, continueUri, QString::fromLatin1(kPlaceholderIdentifier),
        [self, continueUri](HttpResult result) {
            // A run that timed out or was cancelled while waiting has an empty m_done; opening a
            // browser for it now would leave a page nobody listens to.
            if (!self || !self->m_done)
                return;
            auto reply = decodeCreateAuthUriReply(result);
            if (!reply) {
                // The identity emulator answers createAuthUri for identity providers with
                // 501 ("not yet supported"); its own test account chooser stands in.
                const bool unimplemented = result && result->status == 501;
                // Only a 501 asks for the chooser. When no chooser URL comes back, or it cannot
                // take the prompt, the decoded reply error ends the run as for other statuses.
                if (auto chooser = unimplemented ? self->m_identity.emulatorAccountChooserURL(
                                                       kGoogleProviderID, continueUri)
                                                 : std::nullopt) {
                    if (auto prompted = withAccountChooserPrompt(*chooser)) {
                        self->openBrowser(*prompted);
                        return;
                    }
                }
                self->finish(std::unexpected(reply.error()));
                return;
            }
            // Strict parsing makes a malformed address an invalid URL, which
            // withAccountChooserPrompt() turns down, so it never reaches the browser.
            auto prompted = withAccountChooserPrompt(QUrl(reply->authUri, QUrl::StrictMode));
            if (!prompted) {
                self->finish(
                    std::unexpected(AuthError::service(AuthServiceError::googleSignInUnavailable)));
                return;
            }
            // Stored before the browser opens, because handleCallback() hands it on with the
            // credential.
            self->m_sessionId = reply->sessionId;
            self->openBrowser(*prompted);
        });
}

void GoogleSignInFlow::openBrowser(const QUrl& url)
{
    if (!m_presenter->openBrowser(url)) {
        finish(std::unexpected(
            browserFailure("Frambolt could not start the Google sign-in browser session.")));
        return;
    }
    // The presenter may have ended the run from inside openBrowser(). Showing the waiting state
    // then would leave it up, as finish() has already passed its call to finished().
    if (!m_done)
        return;
    m_presenterWaiting = true;
    // The presenter is shared and may keep this function longer than the flow lives; a late Cancel
    // then does nothing.
    QPointer<GoogleSignInFlow> self(this);
    m_presenter->waitingForBrowser([self] {
        if (self)
            self->cancel();
    });
}

void GoogleSignInFlow::handleCallback(const QString& callbackURL)
{
    if (!m_done)
        return;
    if (!m_desktopClient) {
        auto payload = extractGoogleCallbackPayload(callbackURL);
        if (!payload) {
            finish(std::unexpected(payload.error()));
            return;
        }
        auto credential = googleCredential(*payload);
        if (!credential) {
            finish(std::unexpected(credential.error()));
            return;
        }
        // The whole callback URL goes along as the request URI, together with the session that
        // createAuthUri opened, or an empty one after the emulator's chooser.
        finish(GoogleIdpSignIn{*credential, callbackURL, m_sessionId});
        return;
    }

    const OAuthArguments arguments = callbackArguments(callbackURL);
    if (auto error = arguments.find(QStringLiteral("error")); error != arguments.end()) {
        auto description = arguments.find(QStringLiteral("error_description"));
        finish(std::unexpected(AuthError::service(
            AuthServiceError::googleBrowserFlowFailed,
            description != arguments.end() ? description->second : error->second)));
        return;
    }
    auto code = arguments.find(QStringLiteral("code"));
    if (code == arguments.end() || code->second.isEmpty()) {
        finish(std::unexpected(AuthError::service(AuthServiceError::googleTokenMissing)));
        return;
    }
    // The token endpoint expects the same redirect URI as the authorization request. It is copied
    // here since the reply handler needs it again as the request URI.
    const QString redirectURI = m_listener->redirectURI();
    QPointer<GoogleSignInFlow> self(this);
    // Keeping the call lets finish() abort the exchange when the time limit or a cancellation
    // comes first.
    m_call = m_http.send(googleTokenRequest(m_settings.endpoints,
                                            *m_settings.configuration.googleClientID,
                                            m_settings.configuration.googleClientSecret,
                                            code->second, m_codeVerifier, redirectURI),
                         [self, redirectURI](HttpResult result) {
                             if (!self || !self->m_done)
                                 return;
                             auto payload = decodeGoogleTokenReply(result);
                             if (!payload) {
                                 self->finish(std::unexpected(payload.error()));
                                 return;
                             }
                             auto credential = googleCredential(*payload);
                             if (!credential) {
                                 self->finish(std::unexpected(credential.error()));
                                 return;
                             }
                             self->finish(GoogleIdpSignIn{*credential, redirectURI, {}});
                         });
}

void GoogleSignInFlow::finish(std::expected<GoogleIdpSignIn, AuthError> result)
{
    if (!m_done)
        return;
    // m_done is emptied before the clean-up, because aborting the call can run its reply handler
    // at once. That handler, or a cancel() from the presenter, then finds no run and returns, so
    // the caller hears exactly one result.
    Done done = std::move(m_done);
    m_done = nullptr;
    m_timeLimit.stop();
    m_listener->close();
    m_call.cancel();
    m_codeVerifier.clear();
    // finished() answers only an earlier waitingForBrowser(); a run that failed before the browser
    // opened never calls it.
    if (m_presenterWaiting) {
        m_presenterWaiting = false;
        m_presenter->finished();
    }
    // Last: the caller may destroy the flow.
    done(std::move(result));
}

} // namespace frambolt
