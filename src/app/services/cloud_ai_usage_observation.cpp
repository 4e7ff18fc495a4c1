/*
 * Forwards each usage request to one of two FramboltAIUsageService objects: a local one built
 * without a document client, and a cloud one built the first time a client can be had. The choice
 * is made in service() on each request, so callers need no notice when the cloud becomes
 * available. The callbacks translate the service's typed errors into the description strings the
 * interface promises.
 */
#include "app/services/cloud_ai_usage_observation.h"

#include "cloud/document_client.h"
#include "core/main_thread_check.h"

#include <QGuiApplication>

namespace frambolt {

CloudAIUsageObservation::CloudAIUsageObservation(std::function<DocumentClient*()> documents,
                                                 FramboltAIUsageService::Clock now)
    : m_documents(std::move(documents)), m_now(std::move(now)),
      m_local(std::make_unique<FramboltAIUsageService>(nullptr, m_now))
{
}

CloudAIUsageObservation::~CloudAIUsageObservation() = default;

FramboltAIUsageService& CloudAIUsageObservation::service() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_cloud)
        return *m_cloud;
    DocumentClient* documents = m_documents ? m_documents() : nullptr;
    if (!documents)
        return *m_local;
    // Built once and then kept: later calls return it without asking m_documents again, so the
    // client must stay valid for as long as this service uses it.
    m_cloud = std::make_unique<FramboltAIUsageService>(documents, m_now);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        FramboltAIUsageService* service = m_cloud.get();
        const auto follow = [service](Qt::ApplicationState state) {
            service->setObservationPaused(state != Qt::ApplicationActive);
        };
        // The signal reports only changes, so the present state is applied by hand first;
        // otherwise a service built while the application is in the background would start
        // unpaused.
        follow(QGuiApplication::applicationState());
        // The service is the connection's context object, so Qt drops the connection when the
        // service is destroyed and the captured pointer is not used afterwards.
        QObject::connect(app, &QGuiApplication::applicationStateChanged, service, follow);
    }
    return *m_cloud;
}

DocumentClient* CloudAIUsageObservation::documentClient() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_documents ? m_documents() : nullptr;
}

bool CloudAIUsageObservation::isConfigured() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Asking can itself build the cloud service, as service() does so once a client exists.
    return service().isConfigured();
}

void CloudAIUsageObservation::startObserving(
    const QString& userID, const std::optional<FramboltUserProfile>& profile,
    std::function<void(const FramboltAIUsageSummary&)> onChange)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    observedUserID = userID;
    ++starts;
    m_onChange = onChange;
    // Only one service observes at a time.
    FramboltAIUsageService& current = service();
    // An earlier observation may have started on the local service before the cloud one existed;
    // it is ended here so that a summary does not arrive from both.
    if (&current != m_local.get())
        m_local->stopObserving();
    current.startObserving(userID, profile, std::move(onChange));
}

void CloudAIUsageObservation::stopObserving()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    observedUserID.reset();
    m_onChange = nullptr;
    ++stops;
    // Both services are stopped directly instead of through service(), which could build the cloud
    // one just to stop it.
    m_local->stopObserving();
    if (m_cloud)
        m_cloud->stopObserving();
}

void CloudAIUsageObservation::fetchCurrentSummary(
    const QString& userID, const std::optional<FramboltUserProfile>& profile,
    std::function<void(std::expected<FramboltAIUsageSummary, QString>)> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    service().fetchCurrentSummary(userID, profile, [done = std::move(done)](auto summary) {
        if (summary)
            done(*summary);
        else
            done(std::unexpected(summary.error().description()));
    });
}

void CloudAIUsageObservation::fetchUsageLogEntries(
    const QString& userID, int limit,
    std::function<void(std::expected<std::vector<FramboltAIUsageLogEntry>, QString>)> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    service().fetchUsageLogEntries(userID, limit, [done = std::move(done)](auto entries) {
        if (entries)
            done(std::move(*entries));
        else
            done(std::unexpected(entries.error().description()));
    });
}

void CloudAIUsageObservation::recordUsage(const AIUsageReport& report,
                                          const std::optional<FramboltUserProfile>& profile,
                                          std::function<void(std::expected<void, QString>)> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    service().recordUsage(report, profile, [done = std::move(done)](auto recorded) {
        if (recorded)
            done({});
        else
            done(std::unexpected(recorded.error().description()));
    });
}

} // namespace frambolt
