/*
 * Compares the cycle stored in a usage document with the one resolved for the given moment and
 * builds the fields that bring it up to date. decideUsageCycle resolves the cycle, matches the
 * keys, then asks whether the stored cycle has run out, and the answer picks a payload builder.
 * The reset and first-write payloads both start from cycleMetadataPayload, so the metadata fields
 * have a single source. The current time is passed in and never read from a clock here.
 */
#include "cloud/ai_usage_cycle.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace frambolt::aiusage {

namespace dv = docvalue;

namespace {

const QLatin1String monthlyPrefix("monthly:");
const QLatin1String billingPrefix("billing:");

// The part after the prefix is wrapped as a text value so that it follows the same trimming and
// date rules as stored fields. An empty or unreadable remainder gives no instant.
std::optional<QDateTime> billingInstant(const QString& key)
{
    if (!key.startsWith(billingPrefix))
        return std::nullopt;
    return dateValue(dv::text(key.mid(billingPrefix.size())));
}

// Names every bucket, because this map replaces the stored "aiTokens" whole and a bucket left out
// would vanish from it.
dv::Fields zeroTokens()
{
    dv::Fields tokens = dv::Fields::object();
    for (const TokenBucket& bucket : tokenBuckets())
        tokens[bucket.key] = dv::integer(0);
    return tokens;
}

} // namespace

bool usageCycleKeysMatch(const std::optional<QString>& storedKey, const QString& resolvedKey)
{
    if (!storedKey || storedKey->isEmpty())
        return false;
    if (*storedKey == resolvedKey)
        return true;
    // Different texts can name one cycle: "billing:2025-05-10T08:00:00.400Z" and
    // "billing:2025-05-10T08:00:00Z" share a second. A "monthly:" key has no billing instant, so
    // it can match by text alone.
    const auto stored = billingInstant(*storedKey);
    const auto resolved = billingInstant(resolvedKey);
    if (!stored || !resolved)
        return false;
    const auto wholeSeconds = [](const QDateTime& d) {
        // Rounding down keeps instants before 1970 in their own second: -500 ms becomes -1, where
        // integer division would give 0 and merge it with +500 ms.
        return static_cast<qint64>(std::floor(static_cast<double>(d.toMSecsSinceEpoch()) / 1000.0));
    };
    return wholeSeconds(*stored) == wholeSeconds(*resolved);
}

std::optional<QDateTime> nextResetDate(const QString& cycleKey)
{
    if (cycleKey.startsWith(monthlyPrefix)) {
        std::vector<qlonglong> numbers;
        // Pieces that are not numbers are dropped before the count is checked. "monthly:2025-05"
        // gives 2025 and 5; "monthly:2025-05-01" gives three numbers and is turned down below.
        for (const QString& piece :
             cycleKey.mid(monthlyPrefix.size()).split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qlonglong n = piece.toLongLong(&ok, 10);
            if (ok)
                numbers.push_back(n);
        }
        // Keys written here always hold a month of 1 to 12; any other month names no cycle.
        if (numbers.size() != 2 || numbers[0] < 1 || numbers[0] > 9999 || numbers[1] < 1 ||
            numbers[1] > 12)
            return std::nullopt;
        // From day 1, adding a month never has to shorten the day, and December rolls over:
        // "monthly:2025-12" gives 2026-01-01.
        const QDate first(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), 1);
        return QDateTime(first, QTime(0, 0), Qt::UTC).addMonths(1);
    }
    if (auto start = billingInstant(cycleKey)) {
        // addMonths falls back to the last day of a shorter month, so a start on 31 January gives
        // 28 or 29 February.
        const QDateTime next = start->toUTC().addMonths(1);
        if (next.isValid())
            return next;
    }
    return std::nullopt;
}

std::optional<QDateTime> storedCycleNextResetDate(const dv::Fields& data, const QString& storedKey)
{
    // The stored date goes first because a key holds only the start: from a start on 28 February
    // the key gives 28 March, even where the cycle is anchored on the 31st.
    if (auto stored = dateValue(field(data, "usageCycleNextResetAt")))
        return stored;
    return nextResetDate(storedKey);
}

dv::Fields cycleMetadataPayload(const FramboltAIResetSchedule& cycle, bool includeInitializedAt,
                                const QDateTime& now)
{
    dv::Fields fields = dv::Fields::object();
    fields["usageCycleKey"] = dv::text(cycle.cycleKey);
    fields["usageCycleVersion"] = dv::integer(usageCycleVersion);
    fields["usageCycleSource"] = dv::text(resetScheduleSourceValue(cycle.source));
    fields["usageCycleStartedAt"] = dv::text(usageDateText(cycle.cycleStartDate));
    fields["usageCycleNextResetAt"] = dv::text(usageDateText(cycle.nextResetDate));
    // Clearing the flag lets the next check find nothing to write; left true, it would cause a
    // refresh every time.
    fields["usageCycleNeedsPlanReview"] = dv::boolean(false);
    if (includeInitializedAt)
        fields["usageCycleInitializedAt"] = dv::text(usageDateText(now));
    return fields;
}

dv::Fields resetUsagePayload(const FramboltAIResetSchedule& cycle, const QDateTime& now)
{
    // "bandwidthUsage" and "storage" are not part of this payload, so a reset does not ask for
    // them to change.
    dv::Fields fields = cycleMetadataPayload(cycle, true, now);
    fields["aiTokens"] = dv::map(zeroTokens());
    fields["aiVoiceMinutes"] = dv::integer(0);
    fields["aiVoiceSeconds"] = dv::integer(0);
    fields["usageCycleResetAt"] = dv::text(usageDateText(now));
    return fields;
}

dv::Fields firstUsageDocument(const QString& bucket, std::int64_t delta,
                              const FramboltAIResetSchedule& cycle, const QDateTime& now)
{
    dv::Fields fields = cycleMetadataPayload(cycle, true, now);
    dv::Fields tokens = zeroTokens();
    // Set after the zeros so that it overwrites one of them: "chat" with 120 gives chat 120 and
    // the other six 0. The delta is stored as given, without a range check.
    tokens[bucket.toStdString()] = dv::integer(delta);
    fields["aiTokens"] = dv::map(std::move(tokens));
    fields["bandwidthUsage"] = dv::map({{"upload", dv::integer(0)}, {"download", dv::integer(0)}});
    const dv::Value empty = dv::map({{"count", dv::integer(0)}, {"size", dv::integer(0)}});
    fields["storage"] = dv::map({{"images", empty}, {"videos", empty}, {"audio", empty}});
    return fields;
}

CycleDecision decideUsageCycle(bool documentExists, const dv::Fields& data,
                               const FramboltUserProfile& profile, const QDateTime& now)
{
    CycleDecision decision;
    decision.cycle = FramboltAIResetSchedule::resolve(profile, now);
    const FramboltAIResetSchedule& cycle = decision.cycle;

    const dv::Fields stored = documentExists && data.is_object() ? data : dv::Fields::object();
    const std::optional<QString> storedKey = dv::asText(field(stored, "usageCycleKey"));
    const bool needsPlanReview =
        dv::asBool(field(stored, "usageCycleNeedsPlanReview")).value_or(false);
    const std::int64_t version = toInt(field(stored, "usageCycleVersion"));
    const std::int64_t total = std::max<std::int64_t>(totalTokenUsage(stored), 0);
    const bool hasInitializedAt = stored.contains("usageCycleInitializedAt");

    // Matching keys are settled before expiry is looked at, so a document already in the resolved
    // cycle is not reset, whatever next-reset date it holds.
    if (storedKey && usageCycleKeysMatch(storedKey, cycle.cycleKey)) {
        // The texts are compared again because keys may match only by their second; such a
        // document is refreshed to take the resolved spelling. A version above usageCycleVersion
        // is accepted as it stands.
        if (*storedKey == cycle.cycleKey && version >= usageCycleVersion && !needsPlanReview)
            return decision;
        decision.action = CycleDecision::Action::refreshMetadata;
        decision.update = cycleMetadataPayload(cycle, !hasInitializedAt, now);
        return decision;
    }

    bool ended = false;
    if (storedKey) {
        const auto storedNext = storedCycleNextResetDate(stored, *storedKey);
        // Both conditions are needed. With "monthly:2025-05" stored and now 3 June, a resolved
        // start of 1 June ends the cycle. A resolved start of 20 May, as after a change of anchor,
        // overlaps the stored cycle, so the counters are kept and the document migrates.
        ended = storedNext && *storedNext <= now && cycle.cycleStartDate >= *storedNext;
    }
    if (!documentExists) {
        decision.action = CycleDecision::Action::missingDocument;
        return decision;
    }
    // An empty key beside a readable next-reset date can still set ended. With no key there is no
    // cycle to close, so the document migrates without an event.
    const bool hasKey = storedKey && !storedKey->isEmpty();
    if (hasKey && ended) {
        decision.action = CycleDecision::Action::reset;
        decision.update = resetUsagePayload(cycle, now);
        decision.event =
            UsageEvent{QStringLiteral("monthly_reset"), std::nullopt, 0, total, 0, storedKey,
                       QStringLiteral("monthly_reset")};
        return decision;
    }
    decision.action = CycleDecision::Action::migrate;
    decision.update = cycleMetadataPayload(cycle, !hasInitializedAt, now);
    if (hasKey) {
        decision.event = UsageEvent{QStringLiteral("cycle_migration"),
                                    std::nullopt,
                                    0,
                                    total,
                                    total,
                                    storedKey,
                                    storedKey->startsWith(monthlyPrefix)
                                        ? QStringLiteral("legacy_cycle_metadata_preserved")
                                        : QStringLiteral("cycle_metadata_preserved")};
    }
    return decision;
}

} // namespace frambolt::aiusage
