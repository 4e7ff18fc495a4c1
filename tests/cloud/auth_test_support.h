/*
 * Records what an AuthService reports to its state handler, so tests can wait for a number of
 * reports and then check them by index. handler() is passed to startObservingAuthState, and
 * testEnvironment() supplies the settings that point a service at loopback hosts.
 */
#pragma once

#include "cloud/auth_service.h"

#include "cloud_test_support.h"

#include <vector>

namespace frambolt::test {

struct AuthReport {
    FramboltAuthStatus status;
    std::optional<FramboltAuthenticatedUser> user;
    std::optional<FramboltUserProfile> profile;
};

// Records every report of an AuthService's state handler.
class AuthReports {
public:
    // The handler keeps a pointer to this object, which must stay in place and outlive the
    // service.
    AuthService::StateHandler handler()
    {
        return [this](const FramboltAuthStatus& status,
                      const std::optional<FramboltAuthenticatedUser>& user,
                      const std::optional<FramboltUserProfile>& profile) {
            reports.push_back({status, user, profile});
            if (onReport)
                onReport(reports.back());
        };
    }
    bool waitForCount(std::size_t count, int timeoutMs = 15'000)
    {
        return waitUntil([&] { return reports.size() >= count; }, timeoutMs);
    }
    std::vector<AuthReport> reports;
    // Called after the report is stored. The reference points into reports, so it may dangle once
    // the callback causes another report.
    std::function<void(const AuthReport&)> onReport;
};

inline CloudEnvironment testEnvironment(const QString& documentHost, const QString& identityHost)
{
    return {
        {"FRAMBOLT_FIREBASE_API_KEY", "test-api-key"},
        {"FRAMBOLT_FIREBASE_AUTH_DOMAIN", "demo-frambolt.example.test"},
        {"FRAMBOLT_FIREBASE_PROJECT_ID", "demo-frambolt"},
        {"FRAMBOLT_FIREBASE_STORAGE_BUCKET", "demo-frambolt.example.test"},
        {"FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "1234"},
        {"FRAMBOLT_FIREBASE_APP_ID", "1:1234:web:abcd"},
        {"FIRESTORE_EMULATOR_HOST", documentHost},
        {"FIREBASE_AUTH_EMULATOR_HOST", identityHost},
    };
}

} // namespace frambolt::test
