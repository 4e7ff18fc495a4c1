/*
 * Reads the pictures that fill annotations show, from picture files or single video frames, and
 * words the still export's errors. The provider looks in its cache first and reads a file only on
 * a miss, going through generatedVideoFrameImage for videos.
 */
#include "export/stills/still_image_pictures.h"

#include "core/lru_cache.h"
#include "export/reporting/export_errors.h"
#include "media/frame_reader.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace frambolt {

namespace {

constexpr double kLastReadableMargin = 0.001;
constexpr std::size_t kFillPictureCacheCount = 16;

} // namespace

FeatureError stillImageExportError(ExportErrorCode code, const QString& ownMessage)
{
    QString sentence;
    switch (code) {
    case ExportErrorCode::stillImageSourceUnreadable:
        sentence = QStringLiteral("Unable to load source image.");
        break;
    case ExportErrorCode::stillImageNotComposed:
        sentence = QStringLiteral("Failed to create export context.");
        break;
    case ExportErrorCode::stillImageNotEncoded:
        sentence = QStringLiteral("Failed to encode image.");
        break;
    default: break;
    }
    // Codes not listed above have no sentence here, so they need an ownMessage to carry any text.
    return exportError(code, ownMessage.isEmpty() ? sentence : ownMessage);
}

std::expected<QImage, MediaError> generatedVideoFrameImage(const QString& path, double seconds)
{
    auto reader = FrameReader::open(path);
    if (!reader)
        return std::unexpected(reader.error());
    const double duration = (*reader)->info().durationSeconds;
    // A 10 s video is readable up to 9.999 s, so a wish for 12 s gives 9.999. A duration that is
    // not finite, or below the margin, gives 0, the first frame.
    const double lastReadable =
        std::isfinite(duration) ? std::max(duration - kLastReadableMargin, 0.0) : 0.0;
    // NaN is tested apart because std::max would hand it through.
    const double wanted = std::isnan(seconds) ? 0.0 : std::max(seconds, 0.0);
    auto frame = (*reader)->frameAt(MediaTime::fromSeconds(std::min(lastReadable, wanted)));
    if (!frame) {
        frame = (*reader)->frameAt(MediaTime::zero());
        if (!frame)
            return std::unexpected(frame.error());
    }
    return frame->image;
}

AnnotationFillPictureProvider fileAnnotationFillPictures()
{
    auto cache = std::make_shared<LruCache<QString, QImage>>(kFillPictureCacheCount);
    return [cache](const AnnotationRectFillRequest& request) -> std::optional<QImage> {
        // The key alone decides a hit: path and localTime are not compared, so requests for
        // different pictures need different keys.
        if (auto cached = cache->object(request.key))
            return cached;
        QImage picture;
        if (request.isVideo) {
            auto frame = generatedVideoFrameImage(request.path, request.localTime);
            if (!frame)
                return std::nullopt; // nothing kept: the next frame tries again
            picture = std::move(*frame);
        } else if (!picture.load(request.path)) {
            return std::nullopt;
        }
        cache->setObject(request.key, picture);
        return picture;
    };
}

} // namespace frambolt
