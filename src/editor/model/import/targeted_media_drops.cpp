/*
 * Filters dropped files for targets that take one kind of media. Both public functions go through
 * one helper, which first keeps the supported screen media and then removes the kind that was not
 * asked for.
 */
#include "editor/model/import/targeted_media_drops.h"

#include "project/media_gallery_rules.h"

#include <algorithm>

namespace frambolt {

namespace {

std::vector<QUrl> screenMediaOfType(const std::vector<QUrl>& urls,
                                    std::optional<EditorMediaType> type)
{
    std::vector<QUrl> media = MediaGalleryRules::supportedScreenMediaURLs(urls);
    if (type)
        std::erase_if(media, [&](const QUrl& url) {
            // Erases a file when its kind differs from the wanted one: for pictures the right side
            // is false, so a movie (true) goes and a picture (false) stays. Without a type this
            // step is skipped and both kinds remain.
            return MediaGalleryRules::isVideoFile(url) != (*type == EditorMediaType::video);
        });
    return media;
}

} // namespace

std::vector<QUrl> supportedBackgroundMediaURLs(const std::vector<QUrl>& urls,
                                               std::optional<EditorMediaType> expectedMediaType)
{
    return screenMediaOfType(urls, expectedMediaType);
}

std::vector<QUrl> supportedAnnotationRectFillMediaURLs(const std::vector<QUrl>& urls,
                                                       AnnotationRectFillStyle targetStyle)
{
    switch (targetStyle) {
    case AnnotationRectFillStyle::image: return screenMediaOfType(urls, EditorMediaType::image);
    case AnnotationRectFillStyle::video: return screenMediaOfType(urls, EditorMediaType::video);
    case AnnotationRectFillStyle::none:
    // These styles show no media, so the target accepts nothing.
    case AnnotationRectFillStyle::color: return {};
    }
    return {};
}

} // namespace frambolt
