/*
 * Turns a stored event document into a log entry and maps event kinds to and from their stored
 * words. fromEvent reads each field through the readers of the usage document, so a malformed
 * field costs only its own value and the rest of the entry survives. One table serves both
 * directions of the kind mapping.
 */
#include "cloud/ai_usage_log_entry.h"

#include "cloud/ai_usage_document.h"

#include <QDate>
#include <QTime>

namespace frambolt {

namespace {

struct KindName {
    FramboltAIUsageLogKind kind;
    const char* value;
};

// These words are stored data: changing one would make existing events of that kind read as
// unknown.
constexpr KindName kindNames[] = {
    {FramboltAIUsageLogKind::usageIncrement, "usage_increment"},
    {FramboltAIUsageLogKind::monthlyReset, "monthly_reset"},
    {FramboltAIUsageLogKind::cycleMigration, "cycle_migration"},
    {FramboltAIUsageLogKind::unknown, "unknown"},
};

} // namespace

QString usageLogKindValue(FramboltAIUsageLogKind kind)
{
    for (const KindName& name : kindNames)
        if (name.kind == kind)
            return QString::fromLatin1(name.value);
    return QStringLiteral("unknown");
}

FramboltAIUsageLogKind parseUsageLogKind(const QString& value)
{
    // The comparison is exact, so "Monthly_Reset" is unknown.
    for (const KindName& name : kindNames)
        if (value == QLatin1String(name.value))
            return name.kind;
    return FramboltAIUsageLogKind::unknown;
}

QString FramboltAIUsageLogEntry::resolvedBucketLabel() const
{
    if (bucketLabel && !bucketLabel->isEmpty())
        return *bucketLabel;
    // Reached when no label is stored. Key "transcribe" gives "Transcription"; a key outside the
    // bucket table falls through to the general text.
    if (bucket) {
        if (auto label = aiusage::bucketLabel(*bucket))
            return *label;
    }
    return QStringLiteral("AI usage");
}

QDateTime FramboltAIUsageLogEntry::distantPast()
{
    // A real date rather than an invalid one, so entries without a time still compare and sort as
    // very old.
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

FramboltAIUsageLogEntry FramboltAIUsageLogEntry::fromEvent(const docvalue::Fields& data,
                                                           const QString& documentID)
{
    using aiusage::field;
    FramboltAIUsageLogEntry entry;
    entry.id = documentID;
    // A missing kind becomes an empty text, which matches no table entry and so gives unknown. The
    // original word of an unknown kind is not kept.
    entry.kind = parseUsageLogKind(aiusage::stringValue(field(data, "kind")).value_or(QString()));
    entry.bucket = aiusage::stringValue(field(data, "bucket"));
    entry.bucketLabel = aiusage::stringValue(field(data, "bucketLabel"));
    entry.tokenCount = aiusage::toInt(field(data, "tokenCount"));
    entry.totalTokensBefore = aiusage::toInt(field(data, "totalTokensBefore"));
    entry.totalTokensAfter = aiusage::toInt(field(data, "totalTokensAfter"));
    entry.cycleKey = aiusage::stringValue(field(data, "cycleKey"));
    entry.previousCycleKey = aiusage::stringValue(field(data, "previousCycleKey"));
    entry.cycleStartedAt = aiusage::dateValue(field(data, "cycleStartedAt"));
    entry.cycleNextResetAt = aiusage::dateValue(field(data, "cycleNextResetAt"));
    entry.source = aiusage::stringValue(field(data, "source"));
    entry.provider = aiusage::stringValue(field(data, "provider"));
    entry.model = aiusage::stringValue(field(data, "model"));
    entry.operation = aiusage::stringValue(field(data, "operation"));
    // An unreadable "createdAt" counts as missing, so the writer's own "recordedAt" is tried next.
    if (auto created = aiusage::dateValue(field(data, "createdAt")))
        entry.createdAt = *created;
    else if (auto recorded = aiusage::dateValue(field(data, "recordedAt")))
        entry.createdAt = *recorded;
    else
        entry.createdAt = distantPast();
    return entry;
}

} // namespace frambolt
