#pragma once

// The source of authentication states the app model observes (the account service), and a
// stand-in that never reports one unless told to.
//
// Thread contract: main thread.

#include "app/model/services/app_service.h"
#include "cloud/account_model.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace frambolt {

class AuthService;

// One reported authentication state.
struct AuthStateUpdate {
    FramboltAuthStatus status;
    std::optional<FramboltAuthenticatedUser> user;
    std::optional<FramboltUserProfile> profile;
};

class SilentAuthStateSource;

// The source of authentication states (the account service).
class AuthStateSource : public AppService {
public:
    using InertDefault = SilentAuthStateSource;
    QString name() const override { return QStringLiteral("AuthService"); }
    // Installs the listener; `handler` runs on the main thread for every new state.
    virtual void startObservingAuthState(std::function<void(const AuthStateUpdate&)> handler) = 0;
    // The configuration problem the service met, when it met one.
    virtual std::optional<QString> configurationError() const { return std::nullopt; }
    // The cloud account service behind it, which holds the session's tokens; none for the
    // stand-ins that only report states.
    virtual AuthService* cloudAuthService() { return nullptr; }
};

// An account service that never reports a state (the model stays `loading`).
class SilentAuthStateSource final : public AuthStateSource {
public:
    bool isInert() const override { return true; }
    void startObservingAuthState(std::function<void(const AuthStateUpdate&)> handler) override
    {
        m_handler = std::move(handler);
    }
    // Delivers a state as the real service would (used by the shell's own stand-ins).
    void report(const AuthStateUpdate& update)
    {
        if (m_handler)
            m_handler(update);
    }

private:
    std::function<void(const AuthStateUpdate&)> m_handler;
};

} // namespace frambolt
