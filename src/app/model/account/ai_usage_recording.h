#pragma once

#include "cloud/ai_usage_pending_reports.h"
#include "cloud/ai_usage_summary.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <set>

namespace frambolt {

class AIUsageObservation;
class AccountSession;
class AppLog;

// The application's entry points for AI usage: the summary read on request and one
// recording function per AI feature, called after each completed request with the tokens
// it used. Recordings never fail to their caller: a failure is one log line and the report
// stays pending (kept on disk, at most 200) until a later refresh, recording or sign-in of
// its account sends it; a report sent twice counts once.
//
// Thread contract: main thread, except that the five recording functions may be called from
// any thread (a call from another thread is carried out on the main thread). Every
// collaborator outlives this object.
class AIUsageRecording : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        AIUsageObservation& usage;
        AccountSession& session;
        AppLog& log;
    };

    // `pendingFilePath` keeps the reports not yet counted; empty keeps them in memory only.
    AIUsageRecording(Collaborators collaborators, QString pendingFilePath,
                     QObject* parent = nullptr);

    // Signed out: the empty summary of the current profile, nothing stored. Signed in: sends
    // the user's pending reports, reads the summary, publishes it in the account session and
    // hands it to `done`; a failure logs "Frambolt AI usage refresh failed: " + reason and
    // hands over the last published summary (or the empty one).
    void
    refreshAIUsageSummaryFromServer(std::function<void(const FramboltAIUsageSummary&)> done = {});

    // Each counts `tokenCount` tokens in its bucket for the signed-in user. Signed out, with
    // no profile yet, without a cloud project or with a count of 0 or less: nothing happens.
    void recordTranscriptionUsage(std::int64_t tokenCount);   // "transcribe"
    void recordProjectChatUsage(std::int64_t tokenCount);     // "chat"
    void recordImageGenerationUsage(std::int64_t tokenCount); // "imageGeneration"
    void recordMetadataUsage(std::int64_t tokenCount);        // "metadata"
    void recordAudioCleanupUsage(std::int64_t tokenCount);    // "audioCleanup"

    const std::vector<AIUsageReport>& pendingReports() const { return m_pending.reports(); }
    // Waits until the pending reports file holds the latest state (tests, shutdown).
    void waitForPendingWrites() { m_pending.waitForWrites(); }

    // The log line's start for a failed recording of a bucket.
    static QString failureLogPrefix(const QString& bucket);

signals:
    // A report was counted or failed; the pending list may have changed.
    void pendingReportsChanged();

private:
    void record(const QString& bucket, std::int64_t tokenCount);
    // Sends the signed-in user's pending reports; `settled` runs once each has an answer.
    void sendPending(std::function<void()> settled);

    AIUsageObservation& m_usage;
    AccountSession& m_session;
    AppLog& m_log;
    AIUsagePendingReports m_pending;
    std::set<QString> m_inFlight; // request IDs sent and not yet answered
};

} // namespace frambolt
