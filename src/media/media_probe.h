#pragma once

#include "media/records/media_error.h"
#include "media/records/media_info.h"

#include <QString>

#include <expected>

namespace frambolt {

// Reads the facts of media files. Results are remembered per (absolute path, size,
// modification time), so a changed file is read again; failures are not remembered.
//
// Thread contract: thread-safe (the cache is guarded by a mutex).
class MediaProbe {
public:
    static std::expected<MediaInfo, MediaError> probe(const QString& path);
    static void clearCache();
};

} // namespace frambolt
