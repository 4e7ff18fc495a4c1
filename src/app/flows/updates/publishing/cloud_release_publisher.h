#pragma once

// The release publisher of the running application: the account's document client (which
// signs as the signed-in user), a storage client with the user's ID token, and the keys this
// build trusts. Made on first use; none without a configured cloud project.
//
// Thread contract: main thread only. The auth service outlives this object.

#include "cloud/auth_service.h"
#include "cloud/release/release_publisher.h"

#include <memory>

namespace frambolt {

class CloudReleasePublisher {
public:
    CloudReleasePublisher(AuthService& auth, CloudInfoDictionary info, CloudEnvironment environment,
                          QString cloudConfigPath);
    ~CloudReleasePublisher();

    ReleasePublisher* publisher();

private:
    AuthService& m_auth;
    CloudInfoDictionary m_info;
    CloudEnvironment m_environment;
    QString m_cloudConfigPath;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<StorageClient> m_storage;
    std::unique_ptr<ReleasePublisher> m_publisher;
};

} // namespace frambolt
