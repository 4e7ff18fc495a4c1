/*
 * Opens a video file and wraps its reader, with the file's length, as a provider of background
 * frames.
 */
#include "export/background_video_source.h"

#include "media/frame_reader.h"

#include <memory>

namespace frambolt {

std::optional<BackgroundVideoFrameProvider> makeBackgroundVideoFrameProvider(const QString& path)
{
    auto opened = FrameReader::open(path);
    if (!opened)
        return std::nullopt;
    // The callback below shares ownership, keeping the reader alive after this function returns.
    std::shared_ptr<FrameReader> reader = std::move(*opened);
    const double fileLength = reader->info().durationSeconds;
    return BackgroundVideoFrameProvider({fileLength},
                                        [reader](MediaTime time) -> std::optional<QImage> {
                                            auto frame = reader->frameAt(time);
                                            // A failed read leaves only this request without a
                                            // picture; the next one asks the reader again.
                                            if (!frame)
                                                return std::nullopt;
                                            return frame->image;
                                        });
}

} // namespace frambolt
