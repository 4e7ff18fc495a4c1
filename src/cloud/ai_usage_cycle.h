#pragma once

// The usage cycle of an AI usage document: compares the cycle resolved for the user now
// (FramboltAIResetSchedule) with the cycle metadata stored in the document and says what
// brings the document up to date: nothing, a metadata refresh, a re-keying that keeps the
// counters ("cycle_migration") or a reset of the counters ("monthly_reset"). The writes
// themselves are the usage service's. Pure; any thread.

#include "cloud/ai_usage_document.h"
#include "cloud/ai_reset_schedule.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace frambolt::aiusage {

// Version of the cycle metadata this application writes.
inline constexpr std::int64_t usageCycleVersion = 2;

// A missing or empty stored key never matches; equal texts match; two "billing:" keys match
// when their instants fall in the same whole second.
bool usageCycleKeysMatch(const std::optional<QString>& storedKey, const QString& resolvedKey);
// One calendar month (UTC, Gregorian) after the start a key names: "monthly:2025-05" gives
// 2025-06-01T00:00:00Z; a "billing:" key its instant plus one month; anything else none.
std::optional<QDateTime> nextResetDate(const QString& cycleKey);
// The stored "usageCycleNextResetAt" when readable, else the date derived from the key.
std::optional<QDateTime> storedCycleNextResetDate(const docvalue::Fields& data,
                                                  const QString& storedKey);

// "usageCycleKey", "usageCycleVersion", "usageCycleSource", "usageCycleStartedAt",
// "usageCycleNextResetAt", "usageCycleNeedsPlanReview" (false) and, when asked for,
// "usageCycleInitializedAt" (now).
docvalue::Fields cycleMetadataPayload(const FramboltAIResetSchedule& cycle,
                                      bool includeInitializedAt, const QDateTime& now);
// The metadata with "usageCycleInitializedAt", every bucket at 0 ("aiTokens" replaced whole),
// "aiVoiceMinutes" and "aiVoiceSeconds" 0 and "usageCycleResetAt" now.
docvalue::Fields resetUsagePayload(const FramboltAIResetSchedule& cycle, const QDateTime& now);
// The fields of a usage document's first write: the metadata with its initialisation time,
// every bucket at 0 except `bucket` at `delta` (a key outside the seven is added beside
// them), and the zero "bandwidthUsage" and "storage" maps.
docvalue::Fields firstUsageDocument(const QString& bucket, std::int64_t delta,
                                    const FramboltAIResetSchedule& cycle, const QDateTime& now);

// What a cycle check writes, decided on one snapshot of the usage document.
struct CycleDecision {
    enum class Action {
        current,         // nothing to write
        missingDocument, // nothing is created here
        refreshMetadata, // same cycle, outdated metadata; no event
        migrate,         // new key, counters kept; an event when a key was stored
        reset,           // the stored cycle ended: counters to 0 and an event
    };
    Action action = Action::current;
    FramboltAIResetSchedule cycle; // the resolved cycle
    // The fields to update; every top-level name replaces its stored value whole.
    docvalue::Fields update = docvalue::Fields::object();
    std::optional<UsageEvent> event;
};

CycleDecision decideUsageCycle(bool documentExists, const docvalue::Fields& data,
                               const FramboltUserProfile& profile, const QDateTime& now);

} // namespace frambolt::aiusage
