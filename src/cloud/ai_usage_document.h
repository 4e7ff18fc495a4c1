#pragma once

// The AI usage document of one user (collection "Usage", document ID = user ID) and the
// events under it (Usage/{user ID}/events): the token buckets, the lenient readers through
// which every stored value is read, and the event payloads this application writes. Values
// are in the document database's wire form (cloud/document_value.h). Pure; any thread.

#include "cloud/document_value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace frambolt {

struct FramboltAIResetSchedule;

namespace aiusage {

// Writer word stored in every event this application writes.
inline constexpr const char* eventSource = "frambolt_linux";

struct TokenBucket {
    const char* key;
    const char* label;
};

// The seven buckets, in their stored order: chat, metadata, notes, transcribe, audioCleanup,
// imageGeneration, videoGeneration.
const std::vector<TokenBucket>& tokenBuckets();
// The label of a bucket key (compared exactly); absent for any other key.
std::optional<QString> bucketLabel(const QString& key);

// "Usage/<userID>" and its events collection.
QString usageDocumentPath(const QString& userID);
QString eventsCollectionPath(const QString& userID);

// The value of a field, or a JSON null (read as missing) when the document has none.
const docvalue::Value& field(const docvalue::Fields& fields, const char* name);

// Integers from numbers (fractions truncated toward zero, booleans 0 or 1) or from trimmed
// base-10 texts with an optional sign; anything else, an overflow or a missing value is 0.
std::int64_t toInt(const docvalue::Value& value);
// A trimmed text; absent when missing, not a text or empty after trimming.
std::optional<QString> stringValue(const docvalue::Value& value);
// A timestamp; an ISO-8601 internet date-time text (with or without fractional seconds);
// a finite number above 0 as seconds since 1970, or milliseconds above 9,999,999,999.
std::optional<QDateTime> dateValue(const docvalue::Value& value);
// Sum of the seven buckets inside "aiTokens" (missing or not a map: 0); other keys are not
// counted.
std::int64_t totalTokenUsage(const docvalue::Fields& data);

// UTC internet date-time without fractional seconds: 2025-06-01T00:00:00Z.
QString usageDateText(const QDateTime& date);

// One event as written by this application (all 17 fields; "createdAt" is left to the
// server's clock and must be named as a server-timestamp field of the write).
struct UsageEvent {
    QString kind; // "usage_increment", "monthly_reset", "cycle_migration"
    std::optional<QString> bucket;
    std::int64_t tokenCount = 0;
    std::int64_t totalTokensBefore = 0;
    std::int64_t totalTokensAfter = 0;
    std::optional<QString> previousCycleKey;
    std::optional<QString> operation;
};
docvalue::Fields eventFields(const UsageEvent& event, const FramboltAIResetSchedule& cycle,
                             const QDateTime& now);

} // namespace aiusage
} // namespace frambolt
