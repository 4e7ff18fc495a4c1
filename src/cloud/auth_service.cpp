/*
 * Builds the cloud clients on first use and runs the sign-in, token and profile operations through
 * them. An operation first calls configureFirebaseIfNeeded() and, if that fails, reports the
 * configuration error without touching the session. E-mail and Google sign-in both end in
 * completeSignIn(), which runs the users-document step before the caller hears of success. State
 * reports take a separate path, through a listener on the session. Callbacks hold the service by
 * QPointer, because an answer can arrive after it is gone.
 */
#include "cloud/auth_service.h"

#include "cloud/document_client.h"
#include "cloud/google_sign_in.h"
#include "cloud/http_client.h"
#include "cloud/user_profile_document.h"
#include "core/main_thread_check.h"

#include <QPointer>

namespace frambolt {

namespace {

constexpr const char* persistenceModeKey = "FramboltFirebaseAuthPersistenceMode";

// A keyring failure becomes a case of AuthServiceError, so callers can test for it with is() and
// the user reads the fixed sentence. Other identity errors keep their own code and message.
AuthError fromIdentity(const IdentityError& error)
{
    if (error.code == IdentityError::keychainErrorCode)
        return AuthError::service(AuthServiceError::keychainSessionUnavailable);
    return AuthError{AuthError::Source::identity, std::nullopt, error.code, error.message};
}

AuthError fromConfiguration(const FramboltFirebaseConfigurationError& error)
{
    return AuthError{AuthError::Source::configuration, std::nullopt, 0, error.description()};
}

// A variable that is unset and one that holds only white space both come back empty, so callers
// need just one test.
QString environmentValue(const CloudEnvironment& env, const char* name)
{
    auto it = env.find(QString::fromLatin1(name));
    return it == env.end() ? QString() : it->second.trimmed();
}

} // namespace

FramboltAuthenticatedUser authenticatedUser(const IdentityUser& user)
{
    return FramboltAuthenticatedUser{user.uid, user.email, user.displayName};
}

// Without a store the service points at its own memory store, so m_store is never null. No client
// is created here.
AuthService::AuthService(CloudInfoDictionary infoDictionary, CloudEnvironment environment,
                         AuthSessionStore* sessionStore, QObject* parent)
    : QObject(parent), m_info(std::move(infoDictionary)), m_environment(std::move(environment)),
      m_store(sessionStore ? sessionStore : &m_memoryStore)
{
}

// The running flow is deleted by hand because it is a child object: QObject would delete it only
// after the members, m_http and m_identity among them, which it was built with.
AuthService::~AuthService()
{
    // Its caller hears of the cancellation while the service is still whole.
    delete m_googleFlow.data();
    if (m_session && m_authListenerHandle)
        m_session->removeListener(*m_authListenerHandle);
}

// Only the exact text "sessionOnlyFallback" turns the fallback on.
bool AuthService::allowsSessionOnlyFallback() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return infoDictionaryText(m_info, QString::fromLatin1(persistenceModeKey)) ==
           QStringLiteral("sessionOnlyFallback");
}

// Succeeds at most once: the result is kept and later calls return it, so the clients are not
// replaced while others hold pointers to them. A failed load leaves the clients null and is not
// remembered, so the next call loads again.
std::expected<FramboltFirebaseConfiguration, FramboltFirebaseConfigurationError>
AuthService::configureFirebaseIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_firebaseConfiguration)
        return *m_firebaseConfiguration;
    auto loaded = FramboltFirebaseConfiguration::load(m_info, m_environment);
    if (!loaded)
        return std::unexpected(loaded.error());

    // The order follows the dependencies: the identity client needs the HTTP client, and the
    // session needs the identity client. The members are declared in the same order, so they are
    // destroyed in reverse, users before what they use.
    m_http = std::make_unique<HttpClient>();
    m_identity = std::make_unique<IdentityClient>(
        *m_http, loaded->apiKey, environmentValue(m_environment, "FIREBASE_AUTH_EMULATOR_HOST"),
        environmentValue(m_environment, "FRAMBOLT_AUTH_EMULATOR_READY_FILE"));
    if (IdentityServiceWait* wait = m_identity->serviceWait()) {
        // A patience set before configuration was only stored, as there was no wait object yet; it
        // takes effect here.
        if (m_serviceWaitPatience)
            wait->setPatience(*m_serviceWaitPatience);
        connect(wait, &IdentityServiceWait::noticeChanged, this,
                &AuthService::identityServiceNoticeChanged);
        connect(wait, &IdentityServiceWait::serviceReportChanged, this,
                &AuthService::localServiceReportChanged);
    }
    QPointer<AuthService> self(this);
    // The store key carries the project, so sessions of different projects stay apart: project
    // "demo" is kept under "firebase-session:demo". The predicate accepts a memory-only session
    // for a keyring error alone, and only while the dictionary allows it.
    m_session = std::make_unique<IdentitySession>(
        *m_identity, *m_store, QStringLiteral("firebase-session:%1").arg(loaded->projectID),
        [self](const IdentityError& error) {
            return self && self->allowsSessionOnlyFallback() &&
                   error.code == IdentityError::keychainErrorCode;
        });
    // The document client asks for a token through this function instead of holding one. Nobody
    // signed in and a failed token request look the same to it: both give no token.
    m_documents = std::make_unique<DocumentClient>(
        *m_http, loaded->projectID, environmentValue(m_environment, "FIRESTORE_EMULATOR_HOST"),
        [self](std::function<void(std::optional<QString>)> use) {
            if (!self || !self->m_session || !self->m_session->currentUser()) {
                use(std::nullopt);
                return;
            }
            self->m_session->idToken([use = std::move(use)](auto token) {
                use(token ? std::optional<QString>(*token) : std::nullopt);
            });
        });
    // Set last, since this value is what marks the clients above as built.
    m_firebaseConfiguration = *loaded;
    return *loaded;
}

// Asking for the notice does not configure anything; before the first configuration there is
// simply none.
std::optional<QString> AuthService::identityServiceNotice() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const IdentityServiceWait* wait = m_identity ? m_identity->serviceWait() : nullptr;
    return wait ? wait->notice() : std::nullopt;
}

std::optional<QString> AuthService::localServiceReport() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const IdentityServiceWait* wait = m_identity ? m_identity->serviceWait() : nullptr;
    return wait ? wait->serviceReport() : std::nullopt;
}

// Kept for a wait object created later and also applied to one that already exists.
void AuthService::setIdentityServicePatience(std::chrono::milliseconds patience)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_serviceWaitPatience = patience;
    if (IdentityServiceWait* wait = m_identity ? m_identity->serviceWait() : nullptr)
        wait->setPatience(patience);
}

// A later call replaces the earlier handler. When configuration fails there is no old listener to
// remove, because a listener is added only after a success and a success is never undone.
void AuthService::startObservingAuthState(StateHandler handler)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto configured = configureFirebaseIfNeeded();
    if (!configured) {
        const QString description = configured.error().description();
        m_configurationError = description;
        // With the service as context, Qt drops the queued call if the service is destroyed first.
        // The handler and text are captured by value because this function has returned by then.
        QMetaObject::invokeMethod(
            this,
            [handler, description] {
                handler(FramboltAuthStatus::configurationError(description), std::nullopt,
                        std::nullopt);
            },
            Qt::QueuedConnection);
        return;
    }
    m_configurationError.reset();
    if (m_authListenerHandle) {
        m_session->removeListener(*m_authListenerHandle);
        m_authListenerHandle.reset();
    }

    std::optional<FramboltAuthenticatedUser> current;
    if (auto user = m_session->currentUser())
        current = authenticatedUser(*user);
    // Queued before the listener is added, so the loading report stands ahead of reports the
    // session queues from then on. It carries the user known at this moment, if there is one.
    QMetaObject::invokeMethod(
        this, [handler, current] { handler(FramboltAuthStatus::loading(), current, std::nullopt); },
        Qt::QueuedConnection);

    QPointer<AuthService> self(this);
    m_authListenerHandle =
        m_session->addListener([self, handler](const std::optional<IdentityUser>& user) {
            if (!self)
                return;
            // Counted for sign-outs too. If user A is reported as 1 and a sign-out as 2, A's
            // profile still carries 1 when it arrives, no longer matches, and is dropped.
            const quint64 generation = ++self->m_listenerGeneration;
            if (!user) {
                handler(FramboltAuthStatus::signedOut(), std::nullopt, std::nullopt);
                return;
            }
            const FramboltAuthenticatedUser record = authenticatedUser(*user);
            // A signed-in user is reported twice: at once without a profile, so the interface need
            // not wait for the database, and again when the document step ends.
            handler(FramboltAuthStatus::signedIn(), record, std::nullopt);
            self->ensureUserDocument(
                *user, false,
                [self, handler, record, generation](std::optional<FramboltUserProfile> profile) {
                    // A later report (sign-out, another user) supersedes this one.
                    if (!self || generation != self->m_listenerGeneration)
                        return;
                    handler(FramboltAuthStatus::signedIn(), record, profile);
                });
        });
}

void AuthService::signInWithEmail(const QString& email, const QString& password,
                                  Callback<AuthSignInResult> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    signInWith(false, email, password, std::move(done));
}

void AuthService::signUpWithEmail(const QString& email, const QString& password,
                                  Callback<AuthSignInResult> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    signInWith(true, email, password, std::move(done));
}

// On a configuration failure `done` runs before this function returns; otherwise it waits for the
// session's answer.
void AuthService::signInWith(bool create, const QString& email, const QString& password,
                             Callback<AuthSignInResult> done)
{
    if (auto configured = configureFirebaseIfNeeded(); !configured) {
        done(std::unexpected(fromConfiguration(configured.error())));
        return;
    }
    QPointer<AuthService> self(this);
    // If the service is gone when the answer comes, the result is dropped and `done` is not
    // called.
    auto finish = [self, done = std::move(done)](auto result) {
        if (self)
            self->completeSignIn(std::move(result), done);
    };
    if (create)
        m_session->signUp(email, password, std::move(finish));
    else
        m_session->signInWithPassword(email, password, std::move(finish));
}

// Once the identity service has accepted the user the sign-in counts as a success, even when no
// profile comes back. The isNewUser flag is passed on so that the document step can tell a new
// account from a returning one.
void AuthService::completeSignIn(std::expected<IdentitySignIn, IdentityError> result,
                                 Callback<AuthSignInResult> done)
{
    if (!result) {
        done(std::unexpected(fromIdentity(result.error())));
        return;
    }
    const FramboltAuthenticatedUser user = authenticatedUser(result->user);
    ensureUserDocument(result->user, result->isNewUser,
                       [user, done = std::move(done)](std::optional<FramboltUserProfile> profile) {
                           done(AuthSignInResult{user, std::move(profile)});
                       });
}

// Works without a signed-in user; only the configuration is required.
void AuthService::sendPasswordReset(const QString& email, Callback<void> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (auto configured = configureFirebaseIfNeeded(); !configured) {
        done(std::unexpected(fromConfiguration(configured.error())));
        return;
    }
    m_session->sendPasswordResetEmail(email, [done = std::move(done)](auto result) {
        if (!result)
            done(std::unexpected(fromIdentity(result.error())));
        else
            done({});
    });
}

// Configuration is checked before the presenter, so without a cloud project the caller gets the
// configuration error even when the presenter is null too. Neither failure disturbs a sign-in
// already running.
void AuthService::signInWithGoogle(std::shared_ptr<GoogleSignInPresenter> presenter,
                                   Callback<AuthSignInResult> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto configured = configureFirebaseIfNeeded();
    if (!configured) {
        done(std::unexpected(fromConfiguration(configured.error())));
        return;
    }
    if (!presenter) {
        done(std::unexpected(AuthError::service(AuthServiceError::missingPresentationWindow)));
        return;
    }
    // One sign-in at a time: the earlier one ends as cancelled and its port closes.
    cancelGoogleSignIn();

    GoogleSignInFlow::Settings settings{*configured,
                                        GoogleOAuthEndpoints::fromBaseURL(environmentValue(
                                            m_environment, "FRAMBOLT_GOOGLE_OAUTH_BASE_URL")),
                                        m_googleTimeLimit};
    auto* flow =
        new GoogleSignInFlow(*m_http, *m_identity, std::move(settings), std::move(presenter), this);
    // Stored before start(), so that a cancel arriving while the flow runs can find it. The
    // QPointer turns null by itself when the flow is deleted.
    m_googleFlow = flow;
    QPointer<AuthService> self(this);
    flow->start([self, flow, done = std::move(done)](auto result) {
        // Deletion is deferred because this callback is called by the flow itself, whose code may
        // still be on the stack.
        flow->deleteLater();
        if (!result) {
            // The flow's errors are passed on as they are, without fromIdentity(); the identity
            // client's answer further down goes through completeSignIn(), which does convert.
            done(std::unexpected(result.error()));
            return;
        }
        if (!self) {
            done(std::unexpected(AuthError::service(AuthServiceError::unknown)));
            return;
        }
        const GoogleIdpSignIn signIn = *result;
        self->m_session->signInWithIdp(
            signIn.credential.postBody(), signIn.requestUri,
            [self, done](auto identityResult) {
                if (self)
                    self->completeSignIn(std::move(identityResult), done);
                else
                    done(std::unexpected(AuthError::service(AuthServiceError::unknown)));
            },
            signIn.sessionId);
    });
}

void AuthService::cancelGoogleSignIn()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_googleFlow)
        m_googleFlow->cancel();
}

// The pointer alone is not enough: a flow that has ended stays alive until the event loop carries
// out its deferred deletion.
bool AuthService::isGoogleSignInRunning() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_googleFlow && m_googleFlow->isRunning();
}

// Completes within the call and returns its outcome directly. A keyring refusal comes back as
// keychainSessionUnavailable.
std::expected<void, AuthError> AuthService::signOut()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (auto configured = configureFirebaseIfNeeded(); !configured)
        return std::unexpected(fromConfiguration(configured.error()));
    if (auto signedOut = m_session->signOut(); !signedOut)
        return std::unexpected(fromIdentity(signedOut.error()));
    return {};
}

// The service keeps ownership; the pointer stays valid until the service is destroyed.
DocumentClient* AuthService::documentClient()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!configureFirebaseIfNeeded())
        return nullptr;
    return m_documents.get();
}

// A success never carries an empty string: an empty token is reported as the unknown error. Being
// signed out is told apart from a failed token request by its own case, and is reported before
// this function returns.
void AuthService::currentIDToken(Callback<QString> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (auto configured = configureFirebaseIfNeeded(); !configured) {
        done(std::unexpected(fromConfiguration(configured.error())));
        return;
    }
    if (!m_session->currentUser()) {
        done(std::unexpected(AuthError::service(AuthServiceError::signedOut)));
        return;
    }
    m_session->idToken([done = std::move(done)](auto token) {
        if (!token)
            done(std::unexpected(fromIdentity(token.error())));
        else if (token->isEmpty())
            done(std::unexpected(AuthError::service(AuthServiceError::unknown)));
        else
            done(*token);
    });
}

void AuthService::refreshCurrentUserProfile(Callback<AuthSignInResult> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (auto configured = configureFirebaseIfNeeded(); !configured) {
        done(std::unexpected(fromConfiguration(configured.error())));
        return;
    }
    const auto user = m_session->currentUser();
    if (!user) {
        done(std::unexpected(AuthError::service(AuthServiceError::signedOut)));
        return;
    }
    // The user is recorded before the document step, so the result names the account the refresh
    // began with, even if the session changes meanwhile.
    const FramboltAuthenticatedUser record = authenticatedUser(*user);
    ensureUserDocument(
        *user, false, [record, done = std::move(done)](std::optional<FramboltUserProfile> profile) {
            done(AuthSignInResult{record, std::move(profile)});
        });
}

} // namespace frambolt
