#pragma once

// Writing a container file: the muxer of each container and the opening of the output with
// its header. Internal to the media module.

#include "media/records/encoder_settings.h"
#include "media/records/media_error.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QString>

#include <expected>

namespace frambolt::detail {

// FFmpeg's muxer for a container ("mov", "mp4", "ipod").
const char* muxerName(ContainerFormat container);

// Sets the sample-entry tag a stream is written with: HEVC as "hvc1" (parameter sets in the
// sample description, which players expect of MP4 and MOV), every other codec as the muxer
// chooses.
void setContainerCodecTag(AVCodecParameters& parameters);

// "Writing “<file>” failed (<FFmpeg's text>)."; a full disk's error (diskFullError) when
// `result` says there is no room left.
MediaError writeError(const QString& path, int result);
// MediaErrorCode::diskFull, "the disk holding <the file's folder> is full".
MediaError diskFullError(const QString& path);

// How a file is laid out as it is written.
enum class OutputLayout {
    finished, // the container's usual file: MP4 and M4A laid out for fast start at the end
    growing,  // fragments of at most a second, each written out as it completes
};

// Creates the file at `path` for `format` and writes the container header.
std::expected<void, MediaError> openOutputFile(AVFormatContext* format, const QString& path,
                                               ContainerFormat container,
                                               OutputLayout layout = OutputLayout::finished);

// Whether an FFmpeg result (or an I/O context's error) says the disk is full.
bool isDiskFullResult(int result);

} // namespace frambolt::detail
