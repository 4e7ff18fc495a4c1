/*
 * Turns the account's user, profile and usage values into short English display texts. The
 * functions keep no state, and a missing user or profile gives a fallback text. The reset texts
 * share one path: the schedule is resolved from the profile and the current UTC time, its source
 * picks the wording, and its next date is formatted by aiResetDateText.
 */
#include "app/model/account/account_texts.h"

#include "cloud/ai_reset_schedule.h"

#include <QLocale>

namespace frambolt {

QString accountEmailDisplay(const std::optional<FramboltAuthenticatedUser>& user)
{
    // An address made only of spaces trims to an empty string and gets the fallback, as a missing
    // one does.
    if (user && user->email) {
        const QString email = user->email->trimmed();
        if (!email.isEmpty())
            return email;
    }
    return QStringLiteral("Email unavailable");
}

QString accountPlanDisplay(const std::optional<FramboltUserProfile>& profile)
{
    if (!profile)
        return QStringLiteral("Free");
    const QString plan = profile->normalizedSubscriptionPlan();
    // A plan name matching neither case shows as Free, so a new plan needs its own case here.
    if (plan == QLatin1String("pro_plus"))
        return QStringLiteral("Pro+");
    if (plan == QLatin1String("pro"))
        return QStringLiteral("Pro");
    return QStringLiteral("Free");
}

QString accountAIUsageDisplay(const FramboltAIUsageSummary& usage)
{
    return FramboltAIUsageSummary::compactTokenCount(usage.totalTokensUsed) +
           QStringLiteral(" / ") + FramboltAIUsageSummary::compactTokenCount(usage.tokenLimit);
}

QString aiResetDateText(const QDateTime& date)
{
    // The date is taken after the change to local time: 23:30 UTC on Dec 14 shows as Dec 15 two
    // hours east of UTC. The pattern is fixed; the locale supplies the month name.
    return QLocale().toString(date.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

QString accountAIResetPlanDisplay(const std::optional<FramboltUserProfile>& profile)
{
    switch (FramboltAIResetSchedule::resolve(profile, QDateTime::currentDateTimeUtc()).source) {
    case FramboltAIResetScheduleSource::subscriptionDate:
        return QStringLiteral("Monthly on your subscription date");
    case FramboltAIResetScheduleSource::accountDate:
        return QStringLiteral("Monthly on your account anniversary");
    case FramboltAIResetScheduleSource::calendarMonth: break;
    }
    return QStringLiteral("Monthly on the first day of the month");
}

QString accountAINextResetDisplay(const std::optional<FramboltUserProfile>& profile)
{
    return aiResetDateText(
        FramboltAIResetSchedule::resolve(profile, QDateTime::currentDateTimeUtc()).nextResetDate);
}

QString accountAITokenResetDescription(const std::optional<FramboltUserProfile>& profile)
{
    // Wording and date come from one resolve call, so they belong to the same schedule.
    const auto schedule =
        FramboltAIResetSchedule::resolve(profile, QDateTime::currentDateTimeUtc());
    QString sentence;
    switch (schedule.source) {
    case FramboltAIResetScheduleSource::subscriptionDate:
        sentence =
            QStringLiteral("Tokens reset every month on your subscription date. Next reset: ");
        break;
    case FramboltAIResetScheduleSource::accountDate:
        sentence =
            QStringLiteral("Tokens reset every month on your account anniversary. Next reset: ");
        break;
    case FramboltAIResetScheduleSource::calendarMonth:
        sentence = QStringLiteral("Tokens reset on the first day of each month. Next reset: ");
        break;
    }
    return sentence + aiResetDateText(schedule.nextResetDate) + QLatin1Char('.');
}

} // namespace frambolt
