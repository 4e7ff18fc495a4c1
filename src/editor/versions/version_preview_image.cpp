/*
 * Makes a small picture of a version's source media, from a video frame or a still.
 */
#include "editor/versions/version_preview_image.h"

#include "media/thumbnail.h"

namespace frambolt {

std::optional<QImage> projectVersionPreviewImage(const ProjectVersionPreviewSource& source)
{
    const QString path = source.url.toLocalFile();
    const QSize bounds(kVersionPreviewMaximumPixels, kVersionPreviewMaximumPixels);
    if (source.mediaType == EditorMediaType::video) {
        // A negative source time is raised to 0, so the first frame is asked for.
        auto frame =
            videoThumbnail(path, MediaTime::fromSeconds(std::max(0.0, source.time)), bounds);
        return frame ? std::optional(std::move(*frame)) : std::nullopt;
    }
    if (auto still = imageThumbnail(path, bounds))
        return std::move(*still);
    // This fallback is not scaled, so its picture can exceed the bounds.
    QImage whole(path);
    return whole.isNull() ? std::nullopt : std::optional(std::move(whole));
}

} // namespace frambolt
