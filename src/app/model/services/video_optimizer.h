#pragma once

// The recording optimiser as the recording flow calls it, with an inert default that skips
// every file.
//
// Thread contract: optimizeVideo runs on worker threads, calls on different files may overlap;
// requested() may be read on any thread.

#include "app/model/services/app_service.h"
#include "app/model/services/video_optimization.h"
#include "capture/capture_options.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <mutex>
#include <stop_token>
#include <vector>

namespace frambolt {

// Re-encodes a finished recording in place. The inert default changes nothing and answers
// that it skipped the file.
class VideoOptimizer : public AppService {
public:
    QString name() const override { return QStringLiteral("VideoOptimizationService"); }
    bool isInert() const override { return true; }
    // Worker; calls on different files may overlap. A stop request ends the run at once with
    // the error `stopped`, the file left as it was.
    virtual std::expected<VideoOptimizationResult, VideoOptimizationError>
    optimizeVideo(const QUrl& file, VideoExportFormat format, RecordingQuality quality,
                  std::stop_token stop)
    {
        Q_UNUSED(format);
        Q_UNUSED(quality);
        Q_UNUSED(stop);
        std::lock_guard lock(m_mutex);
        m_requested.push_back(file);
        return VideoOptimizationResult{file, 0, 0, false, VideoOptimizationMethod::skipped};
    }
    std::vector<QUrl> requested() const
    {
        std::lock_guard lock(m_mutex);
        return m_requested;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<QUrl> m_requested;
};

} // namespace frambolt
