#pragma once

// The frame seam's source pictures decoded from files with the media module's FrameReader.

#include "media/frame_reader.h"
#include "render/backgrounds/background_video_frame_provider.h"
#include "render/compositor/frame_source.h"

#include <QImage>
#include <QUrl>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace frambolt {

// Keeps one open reader per source file and role, so a file shown in two roles at once (the
// outgoing and incoming segments of one recording during a scene transition) keeps two
// decode positions; frames asked for in rising time order decode forward without seeking.
// Background videos go through BackgroundVideoFrameProvider, which falls back to nearby or
// earlier frames when one cannot be read. Picture files are decoded once, turned upright by
// their EXIF orientation. A file that fails to open is not tried again. With the options'
// planarPictures, picture() hands out the main window's video frames as the decoder's planes
// where they allow it; every other role and frame() always come as images.
//
// Thread contract: thread-safe; calls are serialised by m_mutex, so one instance decodes one
// frame at a time. Export gives its render thread an instance of its own, the preview's
// worker another.
class ReaderFrameSource final : public FrameSource {
public:
    explicit ReaderFrameSource(FrameReaderOptions options = {});

    std::expected<QImage, FrameSourceError> frame(const SourceFrameNeed& need) override;
    std::expected<Picture, FrameSourceError> picture(const SourceFrameNeed& need) override;

private:
    struct Lane {
        std::optional<QImage> picture; // a still picture file, decoded once and upright
        std::shared_ptr<FrameReader> reader;
        std::optional<BackgroundVideoFrameProvider> background;
        std::optional<FrameSourceError> openError;
    };
    using LaneKey = std::pair<QUrl, SourceFrameRole>;

    Lane& lane(const SourceFrameNeed& need);
    std::expected<Picture, FrameSourceError> read(const SourceFrameNeed& need, bool planes);

    FrameReaderOptions m_options;
    std::mutex m_mutex;
    std::map<LaneKey, Lane> m_lanes; // guarded by m_mutex
};

} // namespace frambolt
