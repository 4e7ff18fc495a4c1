#pragma once

// The account service of the application: the cloud AuthService behind the model's
// AuthStateSource interface, with the signed-in session kept in the platform secret store.
//
// Thread contract: main thread only.

#include "app/model/services/auth_state_source.h"
#include "cloud/auth_service.h"
#include "cloud/auth_session_store.h"
#include "platform/secret_store.h"

#include <memory>

namespace frambolt {

// Keeps the session (refresh token and identity) as one secret-store item; nothing in the
// clear.
class SecretStoreSessionStore final : public AuthSessionStore {
public:
    explicit SecretStoreSessionStore(std::shared_ptr<SecretStore> secrets);
    std::expected<std::optional<QByteArray>, QString> load(const QString& account) override;
    std::expected<void, QString> save(const QString& account, const QByteArray& secret) override;
    std::expected<void, QString> remove(const QString& account) override;

private:
    std::shared_ptr<SecretStore> m_secrets;
};

class CloudAuthStateSource final : public AuthStateSource {
public:
    // `infoDictionary` is the shipped cloud configuration; `environment` the process
    // environment, which overrides it and names the emulator hosts.
    CloudAuthStateSource(CloudInfoDictionary infoDictionary, CloudEnvironment environment,
                         std::shared_ptr<SecretStore> secrets);

    void startObservingAuthState(std::function<void(const AuthStateUpdate&)> handler) override;

    std::optional<QString> configurationError() const override
    {
        return m_service->configurationError();
    }
    AuthService& authService() { return *m_service; }
    AuthService* cloudAuthService() override { return m_service.get(); }

    // The shipped cloud configuration file of the installed application (resources/).
    static QString shippedConfigurationPath();

private:
    SecretStoreSessionStore m_sessions;
    std::unique_ptr<AuthService> m_service;
};

} // namespace frambolt
