/*
 * Maps one event to its texts and colour by switching on the event's kind, with a neutral result
 * for the unknown kind. Subtitles spell counts out through fullTokenCount(), while the delta uses
 * the summary's compact form.
 */
#include "app/windows/account/ai_usage_log_rows.h"

#include "app/model/account/account_texts.h"
#include "cloud/ai_usage_summary.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace frambolt::AIUsageLogRows {

// Clamps before formatting, so -5 gives "0". Plain ungrouped digits stand in if the locale returns
// an empty text.
QString fullTokenCount(std::int64_t value)
{
    const qlonglong clamped = std::max<std::int64_t>(value, 0);
    const QString text = QLocale().toString(clamped);
    return text.isEmpty() ? QString::number(clamped) : text;
}

QString title(const FramboltAIUsageLogEntry& entry)
{
    switch (entry.kind) {
    case FramboltAIUsageLogKind::usageIncrement: return entry.resolvedBucketLabel();
    case FramboltAIUsageLogKind::monthlyReset: return QStringLiteral("Monthly reset");
    case FramboltAIUsageLogKind::cycleMigration: return QStringLiteral("Cycle updated");
    // Leaves the switch for the neutral title below, as a value outside the enumeration would.
    case FramboltAIUsageLogKind::unknown: break;
    }
    return QStringLiteral("AI usage");
}

QString subtitle(const FramboltAIUsageLogEntry& entry)
{
    const QString before = fullTokenCount(entry.totalTokensBefore);
    const QString after = fullTokenCount(entry.totalTokensAfter);
    QStringList parts;
    switch (entry.kind) {
    case FramboltAIUsageLogKind::usageIncrement:
        // Totals of 950 and 1200 read "950 to 1,200 tokens" in an English locale.
        parts << before + QStringLiteral(" to ") + after + QStringLiteral(" tokens");
        break;
    case FramboltAIUsageLogKind::monthlyReset:
        parts << before + QStringLiteral(" tokens reset to 0");
        break;
    case FramboltAIUsageLogKind::cycleMigration:
        parts << QStringLiteral("Usage preserved at ") + after + QStringLiteral(" tokens");
        break;
    case FramboltAIUsageLogKind::unknown: parts << after + QStringLiteral(" tokens"); break;
    }
    // An absent optional adds no part, so join() puts no stray separator in its place.
    if (entry.provider)
        parts << *entry.provider;
    if (entry.model)
        parts << *entry.model;
    if (entry.cycleNextResetAt)
        parts << QStringLiteral("next reset ") + aiResetDateText(*entry.cycleNextResetAt);
    return parts.join(QStringLiteral(" / "));
}

QString tokenDeltaText(const FramboltAIUsageLogEntry& entry)
{
    switch (entry.kind) {
    case FramboltAIUsageLogKind::usageIncrement:
        return QStringLiteral("+") + FramboltAIUsageSummary::compactTokenCount(entry.tokenCount);
    case FramboltAIUsageLogKind::monthlyReset:
        // A reset takes away the whole count, so the amount is the total before it and not the
        // event's tokenCount.
        return QStringLiteral("-") +
               FramboltAIUsageSummary::compactTokenCount(entry.totalTokensBefore);
    case FramboltAIUsageLogKind::cycleMigration: return QStringLiteral("0");
    case FramboltAIUsageLogKind::unknown: break;
    }
    return FramboltAIUsageSummary::compactTokenCount(entry.tokenCount);
}

QColor tokenDeltaColor(const FramboltAIUsageLogEntry& entry)
{
    switch (entry.kind) {
    case FramboltAIUsageLogKind::usageIncrement: return QColor::fromRgbF(0.55f, 0.88f, 0.70f);
    case FramboltAIUsageLogKind::monthlyReset: return QColor::fromRgbF(0.72f, 0.82f, 1.0f);
    // Cycle migrations and unknown kinds share this neutral white.
    default: return QColor::fromRgbF(1, 1, 1, 0.72f);
    }
}

QString timeText(const QDateTime& createdAt)
{
    // Converted for the clock part, as the event's time may be held in another zone such as UTC.
    const QDateTime local = createdAt.toLocalTime();
    return aiResetDateText(createdAt) + QStringLiteral(", ") +
           QLocale().toString(local.time(), QLocale::ShortFormat);
}

} // namespace frambolt::AIUsageLogRows
