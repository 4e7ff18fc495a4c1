#pragma once

// The texts and colours of one AI usage event as both account windows list it (the user's own
// usage log and an administrator's view of another account): title, subtitle, signed token
// delta and its colour. Counts below 0 show as 0. Numbers and dates follow the default locale.
// Pure functions; main thread (they read the default locale).

#include "cloud/ai_usage_log_entry.h"

#include <QColor>
#include <QString>

#include <cstdint>

namespace frambolt::AIUsageLogRows {

// The count clamped to at least 0, with the locale's digit grouping ("1,200").
QString fullTokenCount(std::int64_t value);
// The feature's label, "Monthly reset", "Cycle updated" or "AI usage".
QString title(const FramboltAIUsageLogEntry& entry);
// The kind's own part, then provider, model and "next reset <date>" when present, joined by
// " / ".
QString subtitle(const FramboltAIUsageLogEntry& entry);
// "+250", "-48k", "0" or an unsigned compact count.
QString tokenDeltaText(const FramboltAIUsageLogEntry& entry);
// Green for usage, light blue for a reset, white at 72 % otherwise.
QColor tokenDeltaColor(const FramboltAIUsageLogEntry& entry);
// The event's time: medium date and short time, local.
QString timeText(const QDateTime& createdAt);

} // namespace frambolt::AIUsageLogRows
