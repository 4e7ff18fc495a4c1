#pragma once

// One event of a user's AI usage as read from Usage/{user ID}/events, and the reader that
// builds it from an event document of any writer. Values; any thread.

#include "cloud/document_value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace frambolt {

enum class FramboltAIUsageLogKind { usageIncrement, monthlyReset, cycleMigration, unknown };

// "usage_increment", "monthly_reset", "cycle_migration", "unknown".
QString usageLogKindValue(FramboltAIUsageLogKind kind);
// Any text that is none of the first three values is `unknown`.
FramboltAIUsageLogKind parseUsageLogKind(const QString& value);

struct FramboltAIUsageLogEntry {
    QString id; // the event document's ID
    FramboltAIUsageLogKind kind = FramboltAIUsageLogKind::unknown;
    std::optional<QString> bucket;
    std::optional<QString> bucketLabel;
    std::int64_t tokenCount = 0;
    std::int64_t totalTokensBefore = 0;
    std::int64_t totalTokensAfter = 0;
    std::optional<QString> cycleKey;
    std::optional<QString> previousCycleKey;
    std::optional<QDateTime> cycleStartedAt;
    std::optional<QDateTime> cycleNextResetAt;
    std::optional<QString> source;
    std::optional<QString> provider;
    std::optional<QString> model;
    std::optional<QString> operation;
    QDateTime createdAt;

    bool operator==(const FramboltAIUsageLogEntry&) const = default;

    // The stored label when not empty; else the label of the bucket key; else "AI usage".
    QString resolvedBucketLabel() const;

    // Reads an event leniently (cloud/ai_usage_document.h); never fails. "createdAt" falls
    // back to "recordedAt", then to the distant past (0001-01-01T00:00:00Z).
    static FramboltAIUsageLogEntry fromEvent(const docvalue::Fields& data,
                                             const QString& documentID);
    static QDateTime distantPast();
};

} // namespace frambolt
