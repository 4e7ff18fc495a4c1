#pragma once

// The application's AI usage service: FramboltAIUsageService behind the model's
// AIUsageObservation interface. The document client comes from the account service once the
// cloud is configured; until then (and without a configured cloud project) everything
// answers locally and sends nothing. The live counter polls only while the application is
// active, apart from the first read of each observation and the read after each report.
//
// Thread contract: main thread only.

#include "app/model/services/ai_usage_observation.h"
#include "cloud/ai_usage_service.h"

#include <functional>
#include <memory>

namespace frambolt {

class DocumentClient;

class CloudAIUsageObservation final : public AIUsageObservation {
public:
    // `documents` is asked at each use; it returns null while no cloud project is configured.
    explicit CloudAIUsageObservation(std::function<DocumentClient*()> documents,
                                     FramboltAIUsageService::Clock now = {});
    ~CloudAIUsageObservation() override;

    bool isInert() const override { return false; }
    bool isConfigured() const override;
    DocumentClient* documentClient() const override;
    void startObserving(const QString& userID, const std::optional<FramboltUserProfile>& profile,
                        std::function<void(const FramboltAIUsageSummary&)> onChange) override;
    void stopObserving() override;
    void fetchCurrentSummary(
        const QString& userID, const std::optional<FramboltUserProfile>& profile,
        std::function<void(std::expected<FramboltAIUsageSummary, QString>)> done) override;
    void fetchUsageLogEntries(
        const QString& userID, int limit,
        std::function<void(std::expected<std::vector<FramboltAIUsageLogEntry>, QString>)> done)
        override;
    void recordUsage(const AIUsageReport& report, const std::optional<FramboltUserProfile>& profile,
                     std::function<void(std::expected<void, QString>)> done) override;

    // The service in use: the cloud one once a document client exists, else a local one.
    FramboltAIUsageService& service() const;

private:
    std::function<DocumentClient*()> m_documents;
    FramboltAIUsageService::Clock m_now;
    std::unique_ptr<FramboltAIUsageService> m_local;
    mutable std::unique_ptr<FramboltAIUsageService> m_cloud;
};

} // namespace frambolt
