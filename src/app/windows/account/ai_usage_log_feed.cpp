/*
 * Runs a refresh as two chained callbacks, the recording's summary refresh and then the entry
 * read. While the feed lives, the end of the read goes through finish(), which stores the error,
 * drops the loading flag and emits changed().
 */
#include "app/windows/account/ai_usage_log_feed.h"

#include "app/model/services/ai_usage_observation.h"
#include "app/model/account/account_session.h"
#include "app/model/account/ai_usage_recording.h"
#include "core/main_thread_check.h"

#include <QPointer>

namespace frambolt {

AIUsageLogFeed::AIUsageLogFeed(AIUsageRecording& recording, AIUsageObservation& usage,
                               AccountSession& session, QObject* parent)
    : QObject(parent), m_recording(recording), m_usage(usage), m_session(session)
{
}

bool AIUsageLogFeed::isConfigured() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_usage.isConfigured();
}

void AIUsageLogFeed::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_loading || !isConfigured())
        return;
    const auto& user = m_session.authenticatedUser();
    if (!m_session.hasAuthenticatedSession() || !user) {
        m_entries.clear();
        m_error.reset();
        emit changed();
        return;
    }
    // Raised before any call goes out, so a second refresh() returns at once and listeners see the
    // loading state.
    m_loading = true;
    m_error.reset();
    emit changed();
    // A copy, because the session's user can change before the callbacks run and is compared with
    // this id then.
    const QString userID = user->uid;
    // Either callback may come after the feed is deleted; the guarded pointer is null by then.
    QPointer<AIUsageLogFeed> self(this);
    m_recording.refreshAIUsageSummaryFromServer([self, userID](const FramboltAIUsageSummary&) {
        if (!self)
            return;
        self->m_usage.fetchUsageLogEntries(userID, entryLimit, [self, userID](auto entries) {
            if (!self)
                return;
            // Checked ahead of the result, so a former account's error is dropped as well as its
            // entries.
            const auto& current = self->m_session.authenticatedUser();
            if (!current || current->uid != userID) {
                // Signed out (or another account) meanwhile: its events are not shown.
                self->m_entries.clear();
                self->finish(std::nullopt);
                return;
            }
            if (!entries) {
                self->finish(entries.error());
                return;
            }
            self->m_entries = std::move(*entries);
            self->finish(std::nullopt);
        });
    });
}

void AIUsageLogFeed::finish(std::optional<QString> error)
{
    // A failure keeps the entries of the last good read.
    m_error = std::move(error);
    m_loading = false;
    emit changed();
}

} // namespace frambolt
