#pragma once

#include "core/media_time.h"
#include "media/records/media_error.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <expected>

namespace frambolt {

// A still of a video at `time` (the last frame for a time past the end), scaled to fit
// `maximumSize` (empty = full size), as ARGB32 premultiplied.
std::expected<QImage, MediaError> videoThumbnail(const QString& path, MediaTime time,
                                                 QSize maximumSize);

// Where a library card's still of a movie lies: a tenth of the way in, at most 0.08 s, and
// the start for movies of 0.08 s or less (or of an unknown length).
MediaTime posterFrameTime(double durationSeconds);
// The movie's still at its poster time, scaled to fit `maximumSize`, upright.
std::expected<QImage, MediaError> posterFrameThumbnail(const QString& path, QSize maximumSize);

// An image file scaled to fit `maximumSize`, turned upright by its EXIF orientation. HEIC and
// HEIF files are decoded with libheif (their own rotation and mirroring applied).
std::expected<QImage, MediaError> imageThumbnail(const QString& path, QSize maximumSize);
// Whether the file's header is one of a picture this build decodes (HEIF by libheif, the rest
// by Qt's image readers); the pixels are not decoded.
bool isReadableImage(const QString& path);
// The same for the file at `path` already open as `file` (read from its start, its offset left
// where it was).
bool isReadableImage(const QString& path, int file);

// imageThumbnail for image files (by content type), else videoThumbnail.
std::expected<QImage, MediaError> mediaThumbnail(const QString& path, MediaTime time,
                                                 QSize maximumSize);

} // namespace frambolt
