/*
 * Builds the address of the public release manifest from the cloud configuration and reads the
 * feed behind it. The address is absent when the configuration does not load or when the project
 * does not reach the service with the given emulator host. Observing means a single fetch, not
 * polling, and a counter ties the answer to the observation that asked for it.
 */
#include "app/flows/updates/feed_release_service.h"

#include "cloud/updates/release_manifest.h"
#include "core/main_thread_check.h"

namespace frambolt {

std::optional<QUrl> releaseManifestURL(const CloudInfoDictionary& info,
                                       const CloudEnvironment& environment)
{
    const auto configuration = FramboltFirebaseConfiguration::load(info, environment);
    if (!configuration)
        return std::nullopt;
    const auto emulator = environment.find(QStringLiteral("FIREBASE_STORAGE_EMULATOR_HOST"));
    if (!projectReachesService(configuration->projectID,
                               emulator == environment.end() ? QString() : emulator->second))
        return std::nullopt;
    return publicStorageDownloadURL(storageDownloadOrigin(info, environment),
                                    configuration->storageBucket, releaseManifestPath);
}

FeedReleaseService::FeedReleaseService(std::optional<QUrl> manifestURL)
    : m_feed(m_http, std::move(manifestURL))
{
}

void FeedReleaseService::startObservingReleases(
    int limit, std::function<void(std::vector<FramboltAppRelease>)> onChange)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ReleaseObservation::startObservingReleases(limit, std::move(onChange));
    // Each start takes a new number: if a second start raises the counter from 1 to 2, the answer
    // still carrying 1 is dropped. A failed read delivers nothing to the observer.
    const int observation = ++m_observation;
    m_feed.fetchReleases(limit, [this, observation](ReleaseListResult releases) {
        if (observation == m_observation && observedLimit && releases)
            deliver(std::move(*releases));
    });
}

void FeedReleaseService::fetchReleases(int limit, std::function<void(ReleaseListResult)> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_feed.fetchReleases(limit, std::move(done));
}

} // namespace frambolt
