// The file of AI usage reports not yet counted: read back at start-up from the user's data
// folder, so it may hold anything. What is read must survive a write and a read unchanged.

#include "fuzz_check.h"

#include "cloud/ai_usage_pending_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const auto reports = decodePendingUsageReports(fuzz::bytesOf(data, size));
    fuzz::check(reports.size() <= AIUsagePendingReports::capacity, "at most the capacity");
    for (const AIUsageReport& report : reports) {
        fuzz::check(report.tokenCount > 0, "only reports with tokens");
        fuzz::check(AIUsageReport::isValidRequestID(report.requestID),
                    "request IDs name a document");
        fuzz::check(!report.userID.isEmpty() && !report.userID.contains(QLatin1Char('/')),
                    "user IDs name a document");
    }
    fuzz::check(decodePendingUsageReports(encodePendingUsageReports(reports)) == reports,
                "reports survive a write and a read");
    return 0;
}
