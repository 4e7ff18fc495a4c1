#pragma once

#include "cloud/account_model.h"
#include "cloud/ai_usage_summary.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The account facts as the account window and the menus show them.
namespace frambolt {

// The trimmed e-mail address, else "Email unavailable".
QString accountEmailDisplay(const std::optional<FramboltAuthenticatedUser>& user);
// "Pro+", "Pro" or "Free" (also without a profile).
QString accountPlanDisplay(const std::optional<FramboltUserProfile>& profile);
// "<used> / <limit>" in compact token counts.
QString accountAIUsageDisplay(const FramboltAIUsageSummary& usage);
// How often the tokens reset for the profile's plan.
QString accountAIResetPlanDisplay(const std::optional<FramboltUserProfile>& profile);
// The next reset date of the current usage cycle, medium date style, local time.
QString accountAINextResetDisplay(const std::optional<FramboltUserProfile>& profile);
// The sentence saying when the tokens reset and the next reset date.
QString accountAITokenResetDescription(const std::optional<FramboltUserProfile>& profile);
// The medium date form ("Dec 14, 2026" in English) shared by the account texts.
QString aiResetDateText(const QDateTime& date);

} // namespace frambolt
