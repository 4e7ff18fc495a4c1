#pragma once

// The signed-in user's usage log as the AI usage window shows it: the newest 200 events, a
// loading flag and the last failure's text. A refresh first takes the model's own summary
// refresh (pending reports sent, the summary published on the account session, so every usage
// figure follows) and then reads the events; signed out it empties the log, and events that
// arrive for an account that has signed out meanwhile are dropped. Without a configured cloud
// project nothing is read at all.
//
// Thread contract: main thread only; the recording, the usage service and the session outlive
// the feed.

#include "cloud/ai_usage_log_entry.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

class AccountSession;
class AIUsageObservation;
class AIUsageRecording;

class AIUsageLogFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int entryLimit = 200;

    AIUsageLogFeed(AIUsageRecording& recording, AIUsageObservation& usage, AccountSession& session,
                   QObject* parent = nullptr);

    bool isConfigured() const;
    const std::vector<FramboltAIUsageLogEntry>& entries() const { return m_entries; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorMessage() const { return m_error; }

    // A refresh while one runs is dropped.
    void refresh();

signals:
    void changed();

private:
    void finish(std::optional<QString> error);

    AIUsageRecording& m_recording;
    AIUsageObservation& m_usage;
    AccountSession& m_session;
    std::vector<FramboltAIUsageLogEntry> m_entries;
    bool m_loading = false;
    std::optional<QString> m_error;
};

} // namespace frambolt
