/*
 * Assembles the publisher on the first call that finds both publishing endpoints and a document
 * client, then returns the same object from later calls. A call that finds either one missing
 * returns null and keeps nothing, so the next call tries again.
 */
#include "app/flows/updates/publishing/cloud_release_publisher.h"

#include "cloud/release/release_publishing_setup.h"
#include "core/main_thread_check.h"

#include <QPointer>

namespace frambolt {

CloudReleasePublisher::CloudReleasePublisher(AuthService& auth, CloudInfoDictionary info,
                                             CloudEnvironment environment, QString cloudConfigPath)
    : m_auth(auth), m_info(std::move(info)), m_environment(std::move(environment)),
      m_cloudConfigPath(std::move(cloudConfigPath))
{
}

CloudReleasePublisher::~CloudReleasePublisher() = default;

ReleasePublisher* CloudReleasePublisher::publisher()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_publisher)
        return m_publisher.get();
    const auto endpoints = releasePublishingEndpoints(m_info, m_environment);
    DocumentClient* documents = m_auth.documentClient();
    if (!endpoints || !documents)
        return nullptr;
    // The order matters: the storage client is built from the HTTP client, and the publisher from
    // the storage client. The members are declared in the same order, so they are destroyed in
    // reverse.
    m_http = std::make_unique<HttpClient>();
    m_storage = std::make_unique<StorageClient>(*m_http, endpoints->projectID, endpoints->bucket,
                                                endpoints->storageEmulatorHost);
    // Asks the auth service for a token at each use instead of keeping one. A vanished service and
    // a token error both reach the caller as no token.
    const auto tokens = [auth =
                             QPointer(&m_auth)](std::function<void(std::optional<QString>)> use) {
        if (!auth) {
            use(std::nullopt);
            return;
        }
        auth->currentIDToken([use](std::expected<QString, AuthError> token) {
            use(token ? std::optional(*token) : std::nullopt);
        });
    };
    m_publisher = std::make_unique<ReleasePublisher>(ReleasePublisher::Setup{
        *documents, *m_storage, endpoints->bucket, endpoints->downloadOrigin, tokens,
        shippedReleasePublicKeys(m_cloudConfigPath)});
    return m_publisher.get();
}

} // namespace frambolt
