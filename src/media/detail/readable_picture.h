#pragma once

// The size of a picture read from its header. Internal to the media module.

#include <QSize>
#include <QString>

#include <optional>

namespace frambolt::detail {

// The stored size of a picture whose header isReadableImage accepts, read from its header (for
// HEIF, its primary image's); none when the file is no such picture or names no size. `file`:
// the file already open (read from its start, its offset put back), or -1.
std::optional<QSize> readableImageSize(const QString& path, int file = -1);

// Why a picture whose header readableImageSize accepts still cannot be drawn, found by decoding
// it at a small size (the readers that scale while decoding hold no more than that); none
// when it decodes. HEIF pictures are taken on their header. `file` as above.
std::optional<QString> pictureDecodeFailure(const QString& path, int file = -1);

} // namespace frambolt::detail
