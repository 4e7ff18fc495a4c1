#pragma once

// A media file opened for reading together with its probed facts. Internal to the media
// module.

#include "media/detail/ffmpeg_handles.h"
#include "media/records/media_info.h"

#include <expected>

namespace frambolt::detail {

struct ProbedInput {
    InputFormatPtr format; // empty when only the facts were asked for
    MediaInfo info;
};

// Opens `path` and probes it from that one opening: its facts become MediaProbe::probe's
// answer for the file (a probe of it waiting meanwhile gets them). Facts already known are
// used as they are. Thread-safe.
std::expected<ProbedInput, MediaError> openProbedInput(const QString& path);

} // namespace frambolt::detail
