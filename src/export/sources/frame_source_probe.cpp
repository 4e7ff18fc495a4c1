/*
 * Chooses how to read a source's facts by the kind of file: pictures go to pictureSourceFacts,
 * videos to the media probe.
 */
#include "export/sources/frame_source_probe.h"

#include "media/media_probe.h"
#include "render/compositor/frame_snapshot_builder.h"

namespace frambolt {

std::optional<FrameSourceFacts> probedSourceFacts(const QUrl& url)
{
    if (!isVideoSourceFile(url))
        return pictureSourceFacts(url);
    const auto info = MediaProbe::probe(url.toLocalFile());
    // A failed probe and a missing video stream look the same to the caller.
    if (!info || !info->hasVideo)
        return std::nullopt;
    return FrameSourceFacts{QSizeF(info->videoSize), info->durationSeconds, true, false};
}

} // namespace frambolt
