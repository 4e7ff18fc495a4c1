#include "cloud/identity_session.h"

#include "cloud/cloud_log.h"
#include "core/main_thread_check.h"

#include <QPointer>

namespace frambolt {

namespace {

constexpr int refreshMarginSeconds = 300;

IdentityError storageRefused()
{
    return IdentityError{IdentityError::keychainErrorCode,
                         QStringLiteral("Frambolt couldn't keep your sign-in session in the "
                                        "system keyring."),
                         {}};
}

bool endsSession(const IdentityError& error)
{
    return error.serverCode == QLatin1String("TOKEN_EXPIRED") ||
           error.serverCode == QLatin1String("USER_DISABLED") ||
           error.serverCode == QLatin1String("USER_NOT_FOUND") ||
           error.serverCode == QLatin1String("INVALID_REFRESH_TOKEN");
}

QByteArray encodeSession(const IdentityUser& user, const QString& refreshToken)
{
    nlohmann::json blob{{"uid", user.uid.toStdString()},
                        {"refreshToken", refreshToken.toStdString()}};
    if (user.email)
        blob["email"] = user.email->toStdString();
    if (user.displayName)
        blob["displayName"] = user.displayName->toStdString();
    return QByteArray::fromStdString(blob.dump());
}

} // namespace

IdentitySession::IdentitySession(IdentityClient& client, AuthSessionStore& store,
                                 QString storageAccount,
                                 PersistenceErrorPolicy ignorePersistenceError, QObject* parent)
    : QObject(parent), m_client(client), m_store(store),
      m_storageAccount(std::move(storageAccount)),
      m_ignorePersistenceError(std::move(ignorePersistenceError)),
      m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    restore();
}

void IdentitySession::restore()
{
    auto stored = m_store.load(m_storageAccount);
    if (!stored) {
        qCWarning(lcCloud) << "The stored sign-in session could not be read.";
        return;
    }
    if (!*stored)
        return;
    const QByteArray& bytes = **stored;
    auto blob =
        nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!blob.is_object())
        return;
    const auto text = [&](const char* key) -> std::optional<QString> {
        auto it = blob.find(key);
        if (it == blob.end() || !it->is_string() || it->get<std::string>().empty())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    auto uid = text("uid");
    auto refresh = text("refreshToken");
    if (!uid || !refresh)
        return;
    m_user = IdentityUser{*uid, text("email"), text("displayName")};
    m_refreshToken = *refresh;
    m_idToken.clear();
    m_idTokenExpiry = {};
}

int IdentitySession::addListener(Listener listener)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const int handle = m_nextListener++;
    m_listeners.emplace(handle, std::move(listener));
    QMetaObject::invokeMethod(
        this,
        [this, handle, user = m_user] {
            if (auto it = m_listeners.find(handle); it != m_listeners.end())
                it->second(user);
        },
        Qt::QueuedConnection);
    return handle;
}

void IdentitySession::removeListener(int handle)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_listeners.erase(handle);
}

void IdentitySession::notifyListeners()
{
    std::vector<int> handles;
    for (const auto& [handle, listener] : m_listeners)
        handles.push_back(handle);
    QMetaObject::invokeMethod(
        this,
        [this, handles, user = m_user] {
            for (int handle : handles) {
                if (auto it = m_listeners.find(handle); it != m_listeners.end())
                    it->second(user);
            }
        },
        Qt::QueuedConnection);
}

std::expected<IdentityUser, IdentityError> IdentitySession::adopt(const IdentityTokens& tokens)
{
    IdentityUser user{tokens.uid, tokens.email, tokens.displayName};
    if (auto saved = m_store.save(m_storageAccount, encodeSession(user, tokens.refreshToken));
        !saved) {
        const IdentityError error = storageRefused();
        if (!m_ignorePersistenceError || !m_ignorePersistenceError(error))
            return std::unexpected(error);
        qCWarning(lcCloud) << "The sign-in session is kept for this run only: the keyring "
                              "refused it.";
    }
    m_user = user;
    m_idToken = tokens.idToken;
    m_refreshToken = tokens.refreshToken;
    m_idTokenExpiry = m_clock().addSecs(tokens.expiresInSeconds);
    ++m_generation;
    notifyListeners();
    return user;
}

void IdentitySession::handleSignIn(std::expected<IdentityTokens, IdentityError> result,
                                   const Callback<IdentitySignIn>& done)
{
    if (!result) {
        done(std::unexpected(result.error()));
        return;
    }
    auto user = adopt(*result);
    if (!user) {
        done(std::unexpected(user.error()));
        return;
    }
    done(IdentitySignIn{*user, result->isNewUser});
}

void IdentitySession::signInWithPassword(const QString& email, const QString& password,
                                         Callback<IdentitySignIn> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QPointer<IdentitySession> self(this);
    m_client.signInWithPassword(email, password, [self, done = std::move(done)](auto result) {
        if (self)
            self->handleSignIn(std::move(result), done);
    });
}

void IdentitySession::signUp(const QString& email, const QString& password,
                             Callback<IdentitySignIn> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QPointer<IdentitySession> self(this);
    m_client.signUp(email, password, [self, done = std::move(done)](auto result) {
        if (!self)
            return;
        if (result)
            result->isNewUser = true;
        self->handleSignIn(std::move(result), done);
    });
}

void IdentitySession::signInWithIdp(const QString& postBody, const QString& requestUri,
                                    Callback<IdentitySignIn> done, const QString& sessionId)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QPointer<IdentitySession> self(this);
    m_client.signInWithIdp(
        postBody, requestUri,
        [self, done = std::move(done)](auto result) {
            if (self)
                self->handleSignIn(std::move(result), done);
        },
        sessionId);
}

void IdentitySession::sendPasswordResetEmail(const QString& email, Callback<void> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_client.sendPasswordResetEmail(email, std::move(done));
}

std::expected<void, IdentityError> IdentitySession::signOut()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (auto removed = m_store.remove(m_storageAccount); !removed)
        return std::unexpected(storageRefused());
    m_user.reset();
    m_idToken.clear();
    m_refreshToken.clear();
    m_idTokenExpiry = {};
    ++m_generation;
    notifyListeners();
    return {};
}

void IdentitySession::endSessionAfterRefusal()
{
    if (!m_store.remove(m_storageAccount))
        qCWarning(lcCloud) << "The ended sign-in session could not be removed from the keyring.";
    m_user.reset();
    m_idToken.clear();
    m_refreshToken.clear();
    m_idTokenExpiry = {};
    ++m_generation;
    notifyListeners();
}

void IdentitySession::idToken(Callback<QString> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_user) {
        done(std::unexpected(
            IdentityError{17011, QStringLiteral("There is no signed-in user."), {}}));
        return;
    }
    if (!m_idToken.isEmpty() && m_idTokenExpiry.isValid() &&
        m_clock().addSecs(refreshMarginSeconds) < m_idTokenExpiry) {
        done(m_idToken);
        return;
    }
    m_refreshWaiters.push_back(std::move(done));
    if (m_refreshWaiters.size() > 1)
        return; // a refresh is already running

    const quint64 generation = m_generation;
    QPointer<IdentitySession> self(this);
    m_client.refreshIdToken(m_refreshToken, [self, generation](auto result) {
        if (!self)
            return;
        if (generation != self->m_generation) {
            // The user signed out or another user signed in meanwhile.
            self->finishRefresh(std::unexpected(IdentityError{
                17021,
                QStringLiteral("The user's credential is no longer valid. The user must sign in "
                               "again."),
                {}}));
            return;
        }
        if (!result) {
            const IdentityError error = result.error();
            if (endsSession(error))
                self->endSessionAfterRefusal();
            self->finishRefresh(std::unexpected(error));
            return;
        }
        self->m_idToken = result->idToken;
        self->m_idTokenExpiry = self->m_clock().addSecs(result->expiresInSeconds);
        if (!result->refreshToken.isEmpty() && result->refreshToken != self->m_refreshToken) {
            self->m_refreshToken = result->refreshToken;
            if (!self->m_store.save(self->m_storageAccount,
                                    encodeSession(*self->m_user, self->m_refreshToken)))
                qCWarning(lcCloud) << "The renewed sign-in session could not be stored.";
        }
        self->finishRefresh(self->m_idToken);
    });
}

void IdentitySession::finishRefresh(std::expected<QString, IdentityError> result)
{
    auto waiters = std::move(m_refreshWaiters);
    m_refreshWaiters.clear();
    for (auto& waiter : waiters)
        waiter(result);
}

} // namespace frambolt
