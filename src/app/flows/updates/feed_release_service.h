#pragma once

// The release service of the running application: reads the public release feed of the
// configured cloud project. Without a storage bucket in the configuration it sends nothing
// and every read reports the cloud as unavailable.
//
// Thread contract: main thread only.

#include "app/model/services/release_observation.h"
#include "cloud/firebase_configuration.h"
#include "cloud/http_client.h"
#include "cloud/updates/release_feed.h"

#include <memory>
#include <optional>

namespace frambolt {

// "<download origin>/v0/b/<bucket>/o/app-releases%2Fpublic%2Freleases-linux.json?alt=media"
// of a complete cloud configuration; none without one.
std::optional<QUrl> releaseManifestURL(const CloudInfoDictionary& info,
                                       const CloudEnvironment& environment);

class FeedReleaseService final : public ReleaseObservation {
public:
    explicit FeedReleaseService(std::optional<QUrl> manifestURL);

    bool isInert() const override { return false; }
    // One read of the feed; its releases go to `onChange` when it succeeds.
    void
    startObservingReleases(int limit,
                           std::function<void(std::vector<FramboltAppRelease>)> onChange) override;
    void fetchReleases(int limit, std::function<void(ReleaseListResult)> done) override;

private:
    HttpClient m_http;
    ReleaseFeed m_feed;
    int m_observation = 0; // a stopped or replaced observation drops its late answer
};

} // namespace frambolt
