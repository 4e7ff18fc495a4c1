/*
 * Picks a usable video length, then answers each time with the first readable frame among nearby
 * times, or with a remembered frame when none can be read. A time past the end is held at the last
 * moment and not wrapped round, so looping is up to the caller.
 */
#include "render/backgrounds/background_video_frame_provider.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace frambolt {

BackgroundVideoFrameProvider::BackgroundVideoFrameProvider(
    std::initializer_list<double> lengthCandidates, FrameFunction frameAt)
    : m_frameAt(std::move(frameAt))
{
    double longest = 0;
    bool found = false;
    // Lengths of 0, NaN, 4 and 6.5 give 6.5; only 0 and NaN give 1.
    for (double length : lengthCandidates) {
        if (std::isfinite(length) && length > 0.0001) {
            longest = found ? std::max(longest, length) : length;
            found = true;
        }
    }
    m_durationSeconds = std::max(found ? longest : 1.0, 0.0001);
    m_cachedFallbackFrame = read(0);
    if (!m_cachedFallbackFrame)
        m_cachedFallbackFrame = read(std::min(std::max(m_durationSeconds - 0.0001, 0.0), 0.1));
}

std::optional<QImage> BackgroundVideoFrameProvider::read(double seconds)
{
    if (!m_frameAt)
        return std::nullopt;
    auto image = m_frameAt(MediaTime::fromSeconds(seconds, 600));
    // A null image counts as a failed read, so it is neither returned nor kept as the fallback.
    if (image && image->isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> BackgroundVideoFrameProvider::frame(double seconds)
{
    const double last = std::max(m_durationSeconds - 0.0001, 0.0);
    // NaN is replaced first because std::clamp would let it through; infinities end at 0 or at the
    // last time.
    const double t = std::clamp(std::isnan(seconds) ? 0.0 : seconds, 0.0, last);
    const double candidates[] = {
        t,
        std::max(t - 1.0 / 120, 0.0),
        std::min(t + 1.0 / 120, last),
        std::max(t - 1.0 / 30, 0.0),
        std::min(t + 1.0 / 30, last),
        0.0,
        std::min(last, 0.1),
        std::min(last, 0.5),
    };
    std::vector<double> tried;
    for (double candidate : candidates) {
        // Clamping makes candidates coincide, and a failed time is not decoded twice: at 0 in a
        // long video only 0, 1/120, 1/30, 0.1 and 0.5 are tried.
        if (std::any_of(tried.begin(), tried.end(),
                        [&](double earlier) { return std::abs(earlier - candidate) <= 0.00001; }))
            continue;
        tried.push_back(candidate);
        if (auto image = read(candidate)) {
            if (!m_cachedFallbackFrame)
                m_cachedFallbackFrame = image;
            return image;
        }
    }
    return m_cachedFallbackFrame;
}

} // namespace frambolt
