#pragma once

// Who is signed in and what the account may do: the identity record, the profile read
// from the account's users document, the plan options, the sign-in status and the
// administrator test. Plain values; usable on any thread.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

struct FramboltAuthenticatedUser {
    QString uid; // never empty
    std::optional<QString> email;
    std::optional<QString> displayName;

    // The text that names the user in a line: the e-mail address, else the uid.
    QString logName() const { return email ? *email : uid; }

    bool operator==(const FramboltAuthenticatedUser&) const = default;
};

enum class FramboltSubscriptionPlanOption { free, pro, proPlus };

// "free", "pro", "pro_plus".
QString planValue(FramboltSubscriptionPlanOption plan);
// Exact, case-sensitive; any other text gives no plan.
std::optional<FramboltSubscriptionPlanOption> parsePlanOption(const QString& value);
// In display order: free, pro, proPlus.
const std::vector<FramboltSubscriptionPlanOption>& allPlanOptions();

struct FramboltUserProfile {
    std::optional<QString> subscriptionPlan;
    std::optional<QString> subscriptionStatus;
    std::optional<QDateTime> subscriptionAnchorDate;
    std::optional<QDateTime> subscriptionRenewalDate;
    std::optional<QDateTime> subscriptionUpdatedAt;
    std::optional<QDateTime> accountCreatedAt;
    std::optional<QString> role;
    std::vector<QString> roles;
    bool isAdminFlag = false;

    // Always one of "free", "pro", "pro_plus".
    QString normalizedSubscriptionPlan() const;
    // The profile's own administrator grant: the flag, "admin"/"owner" in role or roles.
    bool isAdmin() const;

    bool operator==(const FramboltUserProfile&) const = default;
};

// The sign-in state as the authentication service reports it.
struct FramboltAuthStatus {
    enum class Kind { configurationError, loading, signedOut, signedIn };
    Kind kind = Kind::loading;
    QString message; // only for configurationError

    static FramboltAuthStatus configurationError(QString message)
    {
        return {Kind::configurationError, std::move(message)};
    }
    static FramboltAuthStatus loading() { return {Kind::loading, {}}; }
    static FramboltAuthStatus signedOut() { return {Kind::signedOut, {}}; }
    static FramboltAuthStatus signedIn() { return {Kind::signedIn, {}}; }

    bool operator==(const FramboltAuthStatus& other) const
    {
        return kind == other.kind && (kind != Kind::configurationError || message == other.message);
    }
};

// Administrator rights come only from the profile, which the backend controls; the client
// carries no list of privileged addresses, so the e-mail address grants nothing by itself.
struct FramboltAdminAccess {
    static bool hasAdminAccess(const std::optional<FramboltUserProfile>& profile,
                               const std::optional<QString>& email);
};

} // namespace frambolt
