#pragma once

// What an AI feature may know of the account it runs for: who is signed in, where the cloud
// project's functions are, whether the backend may be used this month, the usage summary and
// the signed-in user's ID token. The application fills it once; every AI feature reads it.
// Unset members read as signed out, no cloud project, no allowance and no usage.
//
// Thread contract: main thread only.

#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

namespace frambolt {

struct AIAccess {
    using UsageSummaryDone = std::function<void(std::int64_t used, std::int64_t limit)>;
    using IDTokenDone = std::function<void(std::expected<QString, QString>)>;

    std::function<std::optional<QString>()> authenticatedUserID;
    std::function<std::optional<QUrl>()> functionsBaseURL; // none without a cloud project
    // Signed in, configured and allowed to use the backend.
    std::function<bool()> canUseFramboltAIBackend;
    std::function<bool()> isAITokenLimitReached;
    // Reads the usage summary afresh and hands over (tokens used, token limit).
    std::function<void(UsageSummaryDone)> refreshAIUsageSummary;
    // The signed-in user's ID token, or why there is none. Unset where no account service
    // holds tokens (no cloud project): then a request goes without one.
    std::function<void(IDTokenDone)> currentIDToken;

    // The members read as the first lines say when they are unset.
    std::optional<QString> userID() const
    {
        return authenticatedUserID ? authenticatedUserID() : std::nullopt;
    }
    std::optional<QUrl> functionsBase() const
    {
        return functionsBaseURL ? functionsBaseURL() : std::nullopt;
    }
    bool canUseBackend() const { return canUseFramboltAIBackend && canUseFramboltAIBackend(); }
    bool tokenLimitReached() const { return isAITokenLimitReached && isAITokenLimitReached(); }
};

} // namespace frambolt
