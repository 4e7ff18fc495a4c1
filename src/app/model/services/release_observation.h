#pragma once

// The list of published application releases as the app model observes it.
//
// Thread contract: main thread; every `done` and `onChange` runs on the main thread.

#include "app/model/services/app_service.h"
#include "cloud/app_version.h"
#include "cloud/updates/release_feed.h"

#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace frambolt {

// The list of published application releases. The inert default only remembers whether it
// observes.
class ReleaseObservation : public AppService {
public:
    QString name() const override { return QStringLiteral("FramboltAppUpdateService"); }
    bool isInert() const override { return true; }
    // Replaces any earlier observation; `onChange` runs on the main thread per list, newest
    // release first, at most `limit` releases.
    virtual void
    startObservingReleases(int limit, std::function<void(std::vector<FramboltAppRelease>)> onChange)
    {
        observedLimit = limit;
        m_onChange = std::move(onChange);
        ++starts;
    }
    virtual void stopObserving()
    {
        observedLimit.reset();
        m_onChange = nullptr;
        ++stops;
    }
    void deliver(std::vector<FramboltAppRelease> releases) const
    {
        if (m_onChange)
            m_onChange(std::move(releases));
    }
    // One read of up to `limit` releases, newest first; `done` runs on the main thread. The
    // inert service has no feed configured and sends nothing.
    virtual void fetchReleases(int limit, std::function<void(ReleaseListResult)> done)
    {
        Q_UNUSED(limit);
        done(std::unexpected(UpdateServiceError(UpdateServiceError::Kind::firebaseUnavailable)));
    }
    std::optional<int> observedLimit;
    int starts = 0;
    int stops = 0;

protected:
    std::function<void(std::vector<FramboltAppRelease>)> m_onChange;
};

} // namespace frambolt
