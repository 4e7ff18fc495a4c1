#pragma once

// The application's gateway to the cloud identity service and to the users collection of
// the document database. Configures the cloud clients from FramboltFirebaseConfiguration on
// first use, signs users up, in and out, sends password-reset mail, hands out ID tokens,
// reloads the profile on request and reports the sign-in state to one handler.
//
// Thread contract: main thread only. Every report to the state handler and every operation
// callback runs on the main thread; reports are queued, never made from inside the call
// that caused them.

#include "cloud/account_model.h"
#include "cloud/auth_error.h"
#include "cloud/auth_session_store.h"
#include "cloud/firebase_configuration.h"
#include "cloud/identity_client.h"
#include "cloud/identity_session.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class DocumentClient;
class GoogleSignInFlow;
class GoogleSignInPresenter;
class HttpClient;

struct AuthSignInResult {
    FramboltAuthenticatedUser user;
    std::optional<FramboltUserProfile> profile;
};

class AuthService : public QObject {
    Q_OBJECT
public:
    template <class T>
    using Callback = std::function<void(std::expected<T, AuthError>)>;
    using StateHandler = std::function<void(const FramboltAuthStatus&,
                                            const std::optional<FramboltAuthenticatedUser>&,
                                            const std::optional<FramboltUserProfile>&)>;

    // `infoDictionary` is the shipped cloud configuration file, `environment` the process
    // environment (it also names the emulator hosts). `sessionStore` keeps the session
    // between runs and must outlive the service; without one it lives in memory only.
    AuthService(CloudInfoDictionary infoDictionary, CloudEnvironment environment,
                AuthSessionStore* sessionStore, QObject* parent = nullptr);
    ~AuthService() override;

    void startObservingAuthState(StateHandler handler);
    void signInWithEmail(const QString& email, const QString& password,
                         Callback<AuthSignInResult> done);
    void signUpWithEmail(const QString& email, const QString& password,
                         Callback<AuthSignInResult> done);
    void sendPasswordReset(const QString& email, Callback<void> done);
    // Google sign-in in the system browser (see GoogleSignInFlow), then the identity
    // service's sign-in with the credential and the users-document step, as for e-mail.
    // `presenter` stands for the window it runs over: without one the call fails with
    // missingPresentationWindow before any request. A second call cancels the first, which
    // ends with googleSignInCancelled.
    void signInWithGoogle(std::shared_ptr<GoogleSignInPresenter> presenter,
                          Callback<AuthSignInResult> done);
    // Ends a running Google sign-in with googleSignInCancelled; nothing when none runs.
    void cancelGoogleSignIn();
    bool isGoogleSignInRunning() const;
    // How long Google sign-in waits for the browser: five minutes unless a test shortens it.
    void setGoogleSignInTimeLimit(std::chrono::milliseconds limit) { m_googleTimeLimit = limit; }
    std::expected<void, AuthError> signOut();
    void currentIDToken(Callback<QString> done);
    void refreshCurrentUserProfile(Callback<AuthSignInResult> done);

    // What a request to the identity service waits for while it waits ("Waiting for the
    // sign-in service at 127.0.0.1:9099…"); none while nothing waits. Only an emulator is
    // waited for (see IdentityServiceWait).
    std::optional<QString> identityServiceNotice() const;
    // What the local sign-in service has to tell the user (an accounts file it could not read
    // and kept aside), or that it has stopped; none for any other identity service.
    std::optional<QString> localServiceReport() const;
    // How long a request waits for the emulator before it fails; tests shorten it.
    void setIdentityServicePatience(std::chrono::milliseconds patience);

    // Description of the last configuration failure met by startObservingAuthState.
    std::optional<QString> configurationError() const { return m_configurationError; }

    std::expected<FramboltFirebaseConfiguration, FramboltFirebaseConfigurationError>
    configureFirebaseIfNeeded();

    // Writes the sign-in fields of the user's document (creating the starting plan fields
    // for a new document), reads it back and returns the profile; absent only when the
    // cloud is not configured. Never fails.
    void ensureUserDocument(const IdentityUser& user, bool isNewUser,
                            std::function<void(std::optional<FramboltUserProfile>)> done);

    // Whether the information dictionary allows a session kept in memory when the keyring
    // refuses it ("sessionOnlyFallback"); read afresh at each decision.
    bool allowsSessionOnlyFallback() const;

    // The document database client the account's other services share (it sends the
    // signed-in user's ID token), configuring the cloud clients on first use; null without
    // a configured cloud project.
    DocumentClient* documentClient();

signals:
    void identityServiceNoticeChanged();
    void localServiceReportChanged();

public:
    // The session of the identity service; absent until configured. For tests and owners
    // that need the raw session (e.g. token expiry in tests).
    IdentitySession* identitySession() const { return m_session.get(); }

private:
    void signInWith(bool create, const QString& email, const QString& password,
                    Callback<AuthSignInResult> done);
    void completeSignIn(std::expected<IdentitySignIn, IdentityError> result,
                        Callback<AuthSignInResult> done);

    CloudInfoDictionary m_info;
    CloudEnvironment m_environment;
    MemoryAuthSessionStore m_memoryStore;
    AuthSessionStore* m_store;

    std::optional<FramboltFirebaseConfiguration> m_firebaseConfiguration;
    std::optional<QString> m_configurationError;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<IdentityClient> m_identity;
    std::unique_ptr<IdentitySession> m_session;
    std::unique_ptr<DocumentClient> m_documents;
    // The running Google sign-in, a child of the service; it deletes itself once it ended.
    QPointer<GoogleSignInFlow> m_googleFlow;
    std::chrono::milliseconds m_googleTimeLimit = std::chrono::minutes(5);
    std::optional<std::chrono::milliseconds> m_serviceWaitPatience;

    std::optional<int> m_authListenerHandle;
    // Changes with every listener report; a profile that arrives after a later report
    // (a sign-out, another user) is not published.
    quint64 m_listenerGeneration = 0;
};

FramboltAuthenticatedUser authenticatedUser(const IdentityUser& user);

} // namespace frambolt
