#pragma once

// The signed-in session of the identity service: the current user, the ID token with its
// expiry and the refresh token. Sessions survive restarts through the AuthSessionStore
// handed in by the owner (a secret store); nothing is written in the clear. Listeners hear
// the current user right after they register and after every sign-in and sign-out.
//
// Thread contract: main thread only. Listener calls are queued to the main thread, never
// made from inside the call that caused them.

#include "cloud/auth_session_store.h"
#include "cloud/identity_client.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace frambolt {

struct IdentityUser {
    QString uid;
    std::optional<QString> email;
    std::optional<QString> displayName;

    bool operator==(const IdentityUser&) const = default;
};

struct IdentitySignIn {
    IdentityUser user;
    bool isNewUser = false;
};

class IdentitySession : public QObject {
    Q_OBJECT
public:
    template <class T>
    using Callback = std::function<void(std::expected<T, IdentityError>)>;
    using Listener = std::function<void(const std::optional<IdentityUser>&)>;
    // Whether a refused save of the session leaves the user signed in for this process only.
    using PersistenceErrorPolicy = std::function<bool(const IdentityError&)>;
    using Clock = std::function<QDateTime()>;

    // Restores the stored session at once. The client and the store outlive the session.
    IdentitySession(IdentityClient& client, AuthSessionStore& store, QString storageAccount,
                    PersistenceErrorPolicy ignorePersistenceError, QObject* parent = nullptr);

    std::optional<IdentityUser> currentUser() const { return m_user; }

    int addListener(Listener listener);
    void removeListener(int handle);

    void signInWithPassword(const QString& email, const QString& password,
                            Callback<IdentitySignIn> done);
    void signUp(const QString& email, const QString& password, Callback<IdentitySignIn> done);
    void signInWithIdp(const QString& postBody, const QString& requestUri,
                       Callback<IdentitySignIn> done, const QString& sessionId = {});
    void sendPasswordResetEmail(const QString& email, Callback<void> done);
    std::expected<void, IdentityError> signOut();

    // The current ID token, refreshed first when it is missing or expires within five
    // minutes. A refresh the service refuses for good (revoked, expired, disabled or deleted
    // account) ends the session and tells the listeners.
    void idToken(Callback<QString> done);

    // Replaces the clock that decides token expiry (tests).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime idTokenExpiry() const { return m_idTokenExpiry; }

private:
    void restore();
    std::expected<IdentityUser, IdentityError> adopt(const IdentityTokens& tokens);
    void handleSignIn(std::expected<IdentityTokens, IdentityError> result,
                      const Callback<IdentitySignIn>& done);
    void endSessionAfterRefusal();
    void notifyListeners();
    void finishRefresh(std::expected<QString, IdentityError> result);

    IdentityClient& m_client;
    AuthSessionStore& m_store;
    QString m_storageAccount;
    PersistenceErrorPolicy m_ignorePersistenceError;
    Clock m_clock;

    std::optional<IdentityUser> m_user;
    QString m_idToken;
    QString m_refreshToken;
    QDateTime m_idTokenExpiry;
    quint64 m_generation = 0; // changes with every sign-in and sign-out

    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;
    std::vector<Callback<QString>> m_refreshWaiters;
};

} // namespace frambolt
