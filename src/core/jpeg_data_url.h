#pragma once

// A picture as a "data:image/jpeg;base64,…" URL, for requests that carry a preview frame or a
// reference picture inline.
//
// Thread contract: pure function; safe on any thread (QImage only).

#include <QImage>
#include <QString>

#include <optional>

namespace frambolt {

// Scales `image` down (smoothly) when its longer side exceeds `maxLongEdge` pixels, encodes it as
// JPEG at quality 68 and returns the data URL; none for a null image, a limit below one pixel or
// a failed encode.
std::optional<QString> jpegDataURL(const QImage& image, double maxLongEdge);

} // namespace frambolt
