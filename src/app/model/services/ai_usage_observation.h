#pragma once

// The AI usage of the signed-in user as the app model reads and records it.
//
// Thread contract: main thread; every `done` and `onChange` runs on the main thread.

#include "app/model/services/app_service.h"
#include "cloud/account_model.h"
#include "cloud/ai_usage_log_entry.h"
#include "cloud/ai_usage_report.h"
#include "cloud/ai_usage_summary.h"

#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace frambolt {

class DocumentClient;

// The AI usage of the signed-in user: the live counter, the summary read on request and the
// recording of AI requests' tokens. The inert default has no cloud project: it remembers what
// it was asked to observe, answers the empty summary and records nothing.
class AIUsageObservation : public AppService {
public:
    QString name() const override { return QStringLiteral("FramboltAIUsageService"); }
    bool isInert() const override { return true; }
    // Whether a cloud project takes the usage; without one nothing is sent.
    virtual bool isConfigured() const { return false; }
    // The cloud document database the usage lives in, which the administration windows read
    // accounts from; null without a configured cloud project.
    virtual DocumentClient* documentClient() const { return nullptr; }
    // The current summary; `done` runs on the main thread with it or the failure's
    // description.
    virtual void
    fetchCurrentSummary(const QString& userID, const std::optional<FramboltUserProfile>& profile,
                        std::function<void(std::expected<FramboltAIUsageSummary, QString>)> done)
    {
        Q_UNUSED(userID);
        done(FramboltAIUsageSummary::empty(profile));
    }
    // The account's newest usage events, newest first, at most `limit`; `done` runs on the
    // main thread with them or the failure's description. Without a cloud project: none.
    virtual void fetchUsageLogEntries(
        const QString& userID, int limit,
        std::function<void(std::expected<std::vector<FramboltAIUsageLogEntry>, QString>)> done)
    {
        Q_UNUSED(userID);
        Q_UNUSED(limit);
        done(std::vector<FramboltAIUsageLogEntry>{});
    }
    // Counts one report; `done` runs on the main thread with success (also when nothing had
    // to be sent) or the failure's description.
    virtual void recordUsage(const AIUsageReport& report,
                             const std::optional<FramboltUserProfile>& profile,
                             std::function<void(std::expected<void, QString>)> done)
    {
        Q_UNUSED(report);
        Q_UNUSED(profile);
        done({});
    }
    // Replaces any earlier observation; `onChange` runs on the main thread per summary.
    virtual void startObserving(const QString& userID,
                                const std::optional<FramboltUserProfile>& profile,
                                std::function<void(const FramboltAIUsageSummary&)> onChange)
    {
        observedUserID = userID;
        m_onChange = std::move(onChange);
        ++starts;
    }
    virtual void stopObserving()
    {
        observedUserID.reset();
        m_onChange = nullptr;
        ++stops;
    }
    // Delivers a summary as a real observation would.
    void deliver(const FramboltAIUsageSummary& summary) const
    {
        if (m_onChange)
            m_onChange(summary);
    }
    std::optional<QString> observedUserID;
    int starts = 0;
    int stops = 0;

protected:
    std::function<void(const FramboltAIUsageSummary&)> m_onChange;
};

} // namespace frambolt
