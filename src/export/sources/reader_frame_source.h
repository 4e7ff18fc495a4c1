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
// their EXIF orientation, at the size they are needed at: fitted within the picture bound (the
// export's stage size, or kDefaultPictureBound), or the options' maximumSize when that is
// smaller. The decoders that can scale while they decode (PNG, JPEG and the other common
// formats) never hold more than that size, so a picture of any size costs at most
// 4 × bound width × bound height bytes per lane (64 MiB at the default bound, 32 MiB for a
// 4K export) however large its file is. A file that fails to open is not tried again. With the
// options' planarPictures, picture() hands out the main window's video frames as the decoder's
// planes where they allow it; every other role and frame() always come as images.
//
// Thread contract: thread-safe; calls are serialised by m_mutex, so one instance decodes one
// frame at a time. Export gives its render thread an instance of its own, the preview's
// worker another.
class ReaderFrameSource final : public FrameSource {
public:
    // Big enough for any stage the preview or a still shows, 4K included.
    static constexpr QSize kDefaultPictureBound{4096, 4096};

    explicit ReaderFrameSource(FrameReaderOptions options = {},
                               QSize pictureBound = kDefaultPictureBound);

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
    QSize m_pictureBound;
    std::mutex m_mutex;
    std::map<LaneKey, Lane> m_lanes; // guarded by m_mutex
};

} // namespace frambolt
