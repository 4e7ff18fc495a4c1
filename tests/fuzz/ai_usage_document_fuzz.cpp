// The AI usage documents as the database hands them over: the fields of a usage document or
// of an event, from any writer. The input is the fields object in the wire form; everything
// read from it goes through the usage readers, the log entry reader and the cycle decision.

#include "fuzz_check.h"

#include "cloud/ai_usage_cycle.h"
#include "cloud/ai_usage_log_entry.h"
#include "cloud/ai_usage_summary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const nlohmann::json fields = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (fields.is_discarded() || !fields.is_object())
        return 0;

    const FramboltAIUsageLogEntry entry = FramboltAIUsageLogEntry::fromEvent(fields, "e");
    fuzz::check(entry.createdAt.isValid(), "an event always has a date");
    fuzz::check(!entry.resolvedBucketLabel().isEmpty(), "an event always has a label");
    fuzz::check(parseUsageLogKind(usageLogKindValue(entry.kind)) == entry.kind, "kinds read back");

    const FramboltAIUsageSummary summary =
        FramboltAIUsageSummary::fromUsageData(fields, std::nullopt);
    fuzz::check(summary.tokenLimit == 50'000, "the free limit without a profile");
    FramboltAIUsageSummary::compactTokenCount(summary.totalTokensUsed);

    const QDateTime now = QDateTime(QDate(2025, 6, 3), QTime(9, 0), Qt::UTC);
    for (const bool exists : {true, false}) {
        const aiusage::CycleDecision decision =
            aiusage::decideUsageCycle(exists, fields, FramboltUserProfile{}, now);
        using Action = aiusage::CycleDecision::Action;
        fuzz::check(exists || decision.action == Action::missingDocument ||
                        decision.action == Action::current,
                    "a missing document is never written");
        if (decision.event)
            fuzz::check(decision.event->totalTokensBefore >= 0, "totals are at least 0");
        if (decision.action == Action::reset || decision.action == Action::migrate ||
            decision.action == Action::refreshMetadata)
            fuzz::check(decision.update.contains("usageCycleKey"), "a write carries the key");
    }
    if (auto key = aiusage::stringValue(aiusage::field(fields, "usageCycleKey"))) {
        aiusage::nextResetDate(*key);
        aiusage::storedCycleNextResetDate(fields, *key);
    }
    return 0;
}
