/*
 * Queues token counts as pending reports and sends them to the usage service for the signed-in
 * user. A recording adds its report to the pending list first and then runs sendPending, which
 * also runs on each authentication change and before a summary is read. Only a successful answer
 * removes a report from the list after sending, so a failed one is picked up by the next run. The
 * set of in-flight request IDs keeps overlapping runs from sending the same report twice.
 */
#include "app/model/account/ai_usage_recording.h"
#include "app/model/services/ai_usage_observation.h"

#include "app/model/account/account_session.h"
#include "app/model/log/app_log.h"

#include <QPointer>
#include <QThread>

#include <memory>

namespace frambolt {

AIUsageRecording::AIUsageRecording(Collaborators collaborators, QString pendingFilePath,
                                   QObject* parent)
    : QObject(parent), m_usage(collaborators.usage), m_session(collaborators.session),
      m_log(collaborators.log), m_pending(std::move(pendingFilePath))
{
    // Reports left by an earlier run or an earlier failure go out as soon as their account
    // is signed in with its plan known.
    connect(&m_session, &AccountSession::authStateChanged, this, [this] { sendPending({}); });
}

// A bucket without a case of its own, such as "transcribe", gets the general text at the end.
QString AIUsageRecording::failureLogPrefix(const QString& bucket)
{
    if (bucket == QLatin1String("chat"))
        return QStringLiteral("Frambolt AI chat usage update failed: ");
    if (bucket == QLatin1String("imageGeneration"))
        return QStringLiteral("Frambolt AI image usage update failed: ");
    if (bucket == QLatin1String("metadata"))
        return QStringLiteral("Frambolt AI metadata usage update failed: ");
    if (bucket == QLatin1String("audioCleanup"))
        return QStringLiteral("Frambolt AI audio cleanup usage update failed: ");
    return QStringLiteral("Frambolt AI usage update failed: ");
}

void AIUsageRecording::recordTranscriptionUsage(std::int64_t tokenCount)
{
    record(QStringLiteral("transcribe"), tokenCount);
}

void AIUsageRecording::recordProjectChatUsage(std::int64_t tokenCount)
{
    record(QStringLiteral("chat"), tokenCount);
}

void AIUsageRecording::recordImageGenerationUsage(std::int64_t tokenCount)
{
    record(QStringLiteral("imageGeneration"), tokenCount);
}

void AIUsageRecording::recordMetadataUsage(std::int64_t tokenCount)
{
    record(QStringLiteral("metadata"), tokenCount);
}

void AIUsageRecording::recordAudioCleanupUsage(std::int64_t tokenCount)
{
    record(QStringLiteral("audioCleanup"), tokenCount);
}

void AIUsageRecording::record(const QString& bucket, std::int64_t tokenCount)
{
    // An AI client that finishes on a worker thread may call in from there: the report is
    // made on this object's thread.
    if (QThread::currentThread() != thread()) {
        // Bucket and count are copied into the queued call, since the caller may have moved on by
        // the time it runs. With this object as the context, Qt drops the call if the object is
        // destroyed first.
        QMetaObject::invokeMethod(
            this, [this, bucket, tokenCount] { record(bucket, tokenCount); }, Qt::QueuedConnection);
        return;
    }
    const auto& user = m_session.authenticatedUser();
    if (!m_session.hasAuthenticatedSession() || !user || tokenCount <= 0 ||
        !m_session.userProfile() || !m_usage.isConfigured())
        return;
    // The report carries the user ID of this moment, so it can wait through a change of account
    // and still be sent only for its own user.
    const AIUsageReport report{AIUsageReport::newRequestID(), user->uid, bucket, tokenCount};
    // The report is stored before anything is sent. When the list is full, add hands back the
    // report it gave up, which is logged here with its token count.
    if (auto dropped = m_pending.add(report))
        m_log.appendLog(
            QStringLiteral("Frambolt AI usage queue is full; dropped an unsent report of %1 tokens")
                .arg(dropped->tokenCount));
    emit pendingReportsChanged();
    sendPending({});
}

void AIUsageRecording::sendPending(std::function<void()> settled)
{
    const auto& user = m_session.authenticatedUser();
    const auto profile = m_session.userProfile();
    // Due reports are copied out first because an answer removes entries from m_pending, which
    // must not happen while its list is being walked.
    std::vector<AIUsageReport> due;
    // Without a profile the service would count nothing, so the reports wait for one.
    if (m_session.hasAuthenticatedSession() && user && profile) {
        for (const AIUsageReport& report : m_pending.reports())
            if (report.userID == user->uid && !m_inFlight.count(report.requestID))
                due.push_back(report);
    }
    // With nothing to send, `settled` still runs, at once, so a summary refresh waiting on it goes
    // ahead.
    if (due.empty()) {
        if (settled)
            settled();
        return;
    }
    // The answer callbacks share this counter. With two due reports it goes 2, 1, 0, and `settled`
    // runs on the second answer, whether the answers were successes or failures.
    auto outstanding = std::make_shared<std::size_t>(due.size());
    QPointer<AIUsageRecording> self(this);
    for (const AIUsageReport& report : due) {
        m_inFlight.insert(report.requestID);
        m_usage.recordUsage(report, profile, [self, report, outstanding, settled](auto recorded) {
            if (!self)
                return;
            // The ID leaves the in-flight set on failure too; otherwise later runs would skip the
            // report for as long as this object lives.
            self->m_inFlight.erase(report.requestID);
            if (recorded) {
                self->m_pending.remove(report.requestID);
            } else {
                self->m_log.appendLog(failureLogPrefix(report.bucket) + recorded.error());
            }
            emit self->pendingReportsChanged();
            if (--*outstanding == 0 && settled)
                settled();
        });
    }
}

// Sends the pending reports first and reads the summary only after they have been answered, so
// that newly counted tokens can show in it. A failed report does not hold up the read.
void AIUsageRecording::refreshAIUsageSummaryFromServer(
    std::function<void(const FramboltAIUsageSummary&)> done)
{
    const auto profile = m_session.userProfile();
    if (!m_session.hasAuthenticatedSession() || !m_session.authenticatedUser()) {
        if (done)
            done(FramboltAIUsageSummary::empty(profile));
        return;
    }
    // The user ID is copied now, as the session may hold another user or none by the time the
    // answers arrive.
    const QString userID = m_session.authenticatedUser()->uid;
    QPointer<AIUsageRecording> self(this);
    sendPending([self, userID, profile, done] {
        if (!self)
            return;
        self->m_usage.fetchCurrentSummary(userID, profile, [self, userID, done](auto summary) {
            if (!self)
                return;
            // A summary read for an account that has since signed out is not published.
            const auto& current = self->m_session.authenticatedUser();
            if (!current || current->uid != userID) {
                // The caller still gets an answer: the summary of whatever the session holds now,
                // not the one just read for the earlier account.
                if (done)
                    done(self->m_session.effectiveUsageSummary());
                return;
            }
            if (summary) {
                self->m_session.setAIUsageSummary(*summary);
                if (done)
                    done(*summary);
                return;
            }
            self->m_log.appendLog(QStringLiteral("Frambolt AI usage refresh failed: ") +
                                  summary.error());
            if (done)
                done(self->m_session.effectiveUsageSummary());
        });
    });
}

} // namespace frambolt
