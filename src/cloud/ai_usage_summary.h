#pragma once

#include "cloud/account_model.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace frambolt {

// Tokens used and allowed in the current AI usage cycle of the signed-in user.
struct FramboltAIUsageSummary {
    std::int64_t totalTokensUsed = 0;
    std::int64_t tokenLimit = 0;

    // 0 used and the plan's limit: 50,000 without a profile or on the free plan, 1,000,000
    // on "pro", 2,000,000 on "pro_plus" (the normalised plan).
    static FramboltAIUsageSummary empty(const std::optional<FramboltUserProfile>& profile);
    // "0" below 0; the digits up to 999; from 1,000 the thousands with "k", from 1,000,000
    // the millions with "M", to the nearest tenth (halves away from zero), the decimal
    // dropped when whole: 12,345 → "12.3k", 999,999 → "1000k".
    static QString compactTokenCount(std::int64_t value);

    bool operator==(const FramboltAIUsageSummary&) const = default;
};

} // namespace frambolt
