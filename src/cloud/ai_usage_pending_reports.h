#pragma once

// AI usage reports not yet counted by the server, kept in a small JSON file so that a failed
// send, a lost answer or a quit loses no tokens; each report is sent again until the server
// has it (its request ID makes a second send count once). At most `capacity` reports: when
// full, the oldest is dropped.
//
// File: {"version": 1, "reports": [{"requestID", "userID", "bucket", "tokenCount"}, …]}.
// A file that cannot be read counts as empty; an entry that is not a valid report is left out.
//
// Thread contract: main thread. The file is read once at construction; every change is
// written on a worker thread of its own, in order, and the destructor waits for those writes.

#include "cloud/ai_usage_service.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace frambolt {

std::vector<AIUsageReport> decodePendingUsageReports(const QByteArray& bytes);
QByteArray encodePendingUsageReports(const std::vector<AIUsageReport>& reports);

class AIUsagePendingReports {
public:
    static constexpr std::size_t capacity = 200;

    // An empty path keeps the reports in memory only.
    explicit AIUsagePendingReports(QString filePath);
    ~AIUsagePendingReports();
    AIUsagePendingReports(const AIUsagePendingReports&) = delete;
    AIUsagePendingReports& operator=(const AIUsagePendingReports&) = delete;

    const std::vector<AIUsageReport>& reports() const { return m_reports; }
    // Adds a report; returns the oldest one when it had to make room.
    std::optional<AIUsageReport> add(AIUsageReport report);
    void remove(const QString& requestID);
    // Waits for the writes started so far (for tests and shutdown).
    void waitForWrites();

private:
    void save();

    QString m_filePath;
    std::vector<AIUsageReport> m_reports;
    std::unique_ptr<QThreadPool> m_writer;
};

} // namespace frambolt
