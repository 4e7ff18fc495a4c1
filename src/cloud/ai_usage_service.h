#pragma once

// The signed-in user's AI usage in the document database: the current summary, the event
// log, a live observation of the counters and the recording of every AI request's tokens.
// Every read and write on behalf of a known profile first brings the usage document's
// cycle up to date (cloud/ai_usage_cycle.h). Without a document database to ask (no
// configured cloud project, or a demo project without an emulator) every operation answers
// locally and sends nothing: the empty summary, an empty log, nothing recorded.
//
// The live observation polls the usage document: at once, then every poll interval while
// not paused, and once after each recording of the observed user. A read that fails
// falls back to the last good snapshot of the same document.
//
// Thread contract: main thread only; every callback runs on the main thread, never from
// inside the call that started it.

#include "cloud/account_model.h"
#include "cloud/ai_usage_log_entry.h"
#include "cloud/ai_usage_report.h"
#include "cloud/ai_usage_summary.h"
#include "cloud/document_client.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QTimer;

namespace frambolt {

class FramboltAIUsageService : public QObject {
    Q_OBJECT
public:
    template <class T>
    using Callback = std::function<void(std::expected<T, DocumentError>)>;
    using Clock = std::function<QDateTime()>;

    static constexpr int defaultPollIntervalMs = 30'000;

    // `documents` (absent without a configured cloud project) must outlive the service;
    // `now` gives the current time (the system clock when empty).
    explicit FramboltAIUsageService(DocumentClient* documents, Clock now = {},
                                    QObject* parent = nullptr);
    ~FramboltAIUsageService() override;

    bool isConfigured() const;

    void fetchCurrentSummary(const QString& userID,
                             const std::optional<FramboltUserProfile>& profile,
                             Callback<FramboltAIUsageSummary> done);
    // Newest first by "createdAt", at most max(limit, 1) events. A permission refusal is
    // reported at once; other failures fall back to the last good answer of the same query.
    void fetchUsageLogEntries(const QString& userID, int limit,
                              Callback<std::vector<FramboltAIUsageLogEntry>> done);

    // Replaces any earlier observation. `onChange` receives a summary per poll and never an
    // error: a failed read gives the last good snapshot, else the empty summary.
    void startObserving(const QString& userID, const std::optional<FramboltUserProfile>& profile,
                        std::function<void(const FramboltAIUsageSummary&)> onChange);
    void stopObserving();
    bool isObserving() const { return m_observation.has_value(); }
    // While paused the timer skips its polls; resuming polls at once.
    void setObservationPaused(bool paused);
    void setPollInterval(int milliseconds);

    // Counts the report's tokens in its bucket. Nothing is sent, and the call succeeds, when
    // the count is 0 or less, without a profile or without a configured cloud project. A
    // request ID or user ID that cannot name a document fails with invalidArgument.
    void recordUsage(const AIUsageReport& report, const std::optional<FramboltUserProfile>& profile,
                     Callback<void> done);

    // Brings the cycle of the usage document up to date and hands back the snapshot to go on
    // with: the given one when nothing was written, else a fresh read. Writes carry the
    // snapshot's update time, so a check that decided on a stale snapshot fails instead of
    // resetting twice; it then reads again and decides again.
    void ensureUsageCycleIsCurrent(const QString& userID, const DocumentSnapshot& snapshot,
                                   const FramboltUserProfile& profile,
                                   Callback<DocumentSnapshot> done);

private:
    struct Observation {
        QString userID;
        std::optional<FramboltUserProfile> profile;
        std::function<void(const FramboltAIUsageSummary&)> onChange;
        quint64 generation = 0;
    };

    QDateTime now() const;
    // Server read; on failure the last good snapshot of the path, else the error.
    void readUsageDocument(const QString& userID, Callback<DocumentSnapshot> done);
    void ensureCycle(const QString& userID, const DocumentSnapshot& snapshot,
                     const FramboltUserProfile& profile, int attemptsLeft,
                     Callback<DocumentSnapshot> done);
    void recordAttempt(const AIUsageReport& report, const FramboltUserProfile& profile,
                       int attemptsLeft, Callback<void> done);
    void poll();
    // Runs `work` from the event loop, not from inside the caller.
    void later(std::function<void()> work);

    DocumentClient* m_documents;
    Clock m_now;
    QTimer* m_timer;
    bool m_paused = false;
    quint64 m_generation = 0;
    // Polls may overlap; a reply older than one already delivered is stale and dropped.
    quint64 m_readsStarted = 0;
    quint64 m_newestDeliveredRead = 0;
    std::optional<Observation> m_observation;
    std::map<QString, DocumentSnapshot> m_lastGoodDocuments;
    std::map<std::pair<QString, int>, std::vector<DocumentSnapshot>> m_lastGoodLogs;
};

} // namespace frambolt
