/*
 * Adapts a frame reader to the provider that background rendering draws from. Opening by path ends
 * in the overload that takes a shared reader, so both ways give the same provider.
 */
#include "export/sources/background_video_source.h"

#include "media/frame_reader.h"

#include <memory>

namespace frambolt {

std::optional<BackgroundVideoFrameProvider> makeBackgroundVideoFrameProvider(const QString& path)
{
    auto opened = FrameReader::open(path);
    if (!opened)
        return std::nullopt;
    return makeBackgroundVideoFrameProvider(std::shared_ptr<FrameReader>(std::move(*opened)));
}

// The reader must not be null, as its duration is read at once. The lambda's shared pointer keeps
// it open for as long as the provider holds the lambda.
BackgroundVideoFrameProvider makeBackgroundVideoFrameProvider(std::shared_ptr<FrameReader> reader)
{
    const double fileLength = reader->info().durationSeconds;
    return BackgroundVideoFrameProvider({fileLength},
                                        [reader](MediaTime time) -> std::optional<QImage> {
                                            auto frame = reader->frameAt(time);
                                            // A decoding error becomes an absent picture; its
                                            // message is dropped.
                                            if (!frame)
                                                return std::nullopt;
                                            return frame->image;
                                        });
}

} // namespace frambolt
