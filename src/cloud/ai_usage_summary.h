#pragma once

#include "cloud/account_model.h"
#include "cloud/document_value.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace frambolt {

// Tokens used and allowed in the current AI usage cycle of the signed-in user.
struct FramboltAIUsageSummary {
    std::int64_t totalTokensUsed = 0;
    std::int64_t tokenLimit = 0;

    // The plan's limit per cycle: 50,000 without a profile or on the free plan (and any plan
    // text that is not "pro" or "pro_plus" once normalised), 1,000,000 on "pro", 2,000,000
    // on "pro_plus".
    static std::int64_t tokenLimitFor(const std::optional<FramboltUserProfile>& profile);
    // 0 used and the plan's limit.
    static FramboltAIUsageSummary empty(const std::optional<FramboltUserProfile>& profile);
    // The seven buckets of the usage document's "aiTokens" summed (missing data or a missing
    // or non-map "aiTokens" count as empty), with the plan's limit.
    static FramboltAIUsageSummary fromUsageData(const std::optional<docvalue::Fields>& data,
                                                const std::optional<FramboltUserProfile>& profile);
    // "0" below 0; the digits up to 999; from 1,000 the thousands with "k", from 1,000,000
    // the millions with "M", to the nearest tenth (halves away from zero), the decimal
    // dropped when whole: 12,345 → "12.3k", 999,999 → "1000k".
    static QString compactTokenCount(std::int64_t value);

    bool operator==(const FramboltAIUsageSummary&) const = default;
};

} // namespace frambolt
