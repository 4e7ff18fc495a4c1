#pragma once

// The monthly AI usage cycle of an account: which cycle a moment belongs to, when it began,
// when the next reset falls and what it is anchored on. All calendar arithmetic is
// Gregorian in UTC, so every machine computes the same cycle. Pure; any thread.

#include "cloud/account_model.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace frambolt {

enum class FramboltAIResetScheduleSource { subscriptionDate, accountDate, calendarMonth };

// "subscription_date", "account_date", "calendar_month".
QString resetScheduleSourceValue(FramboltAIResetScheduleSource source);
std::optional<FramboltAIResetScheduleSource> parseResetScheduleSource(const QString& value);

struct FramboltAIResetSchedule {
    QString cycleKey; // "monthly:YYYY-MM" or "billing:" + start instant (whole seconds, UTC)
    QDateTime cycleStartDate;
    QDateTime nextResetDate;
    FramboltAIResetScheduleSource source = FramboltAIResetScheduleSource::calendarMonth;

    bool operator==(const FramboltAIResetSchedule&) const = default;

    static FramboltAIResetSchedule resolve(const std::optional<FramboltUserProfile>& profile,
                                           const QDateTime& referenceDate);

    // The steps of resolve; public so each rule can be checked on its own.
    static FramboltAIResetSchedule currentMonthSchedule(const QDateTime& referenceDate);
    // Earliest monthly repetition of the renewal date after the reference date.
    static FramboltAIResetSchedule scheduleFromNextResetDate(const QDateTime& nextResetDate,
                                                             const QDateTime& referenceDate,
                                                             FramboltAIResetScheduleSource source);
    // Latest monthly repetition of the anchor at or before the reference date.
    static FramboltAIResetSchedule scheduleFromAnchorDate(const QDateTime& anchorDate,
                                                          const QDateTime& referenceDate,
                                                          FramboltAIResetScheduleSource source);
};

} // namespace frambolt
