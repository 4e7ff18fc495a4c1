#pragma once

// Where a frame reader stands in its stream. Internal to the media module.

#include "media/detail/ffmpeg_handles.h"
#include "media/records/media_error.h"

#include <cstdint>
#include <expected>

namespace frambolt::detail {

class FrameDecoder;
class FrameDemuxer;

// The frame last handed out and the one decoded after it, and for a frame asked for by time
// the choice between them, reading on from them, and seeking to the key frame before it.
//
// Thread contract: not thread-safe; one thread at a time, as its reader. The demuxer and the
// decoder are its reader's and outlive it.
class FrameSeekCache {
public:
    FrameSeekCache(FrameDemuxer& input, FrameDecoder& decoder);

    // The frame showing at `target` (stream units): the last one whose time is not after it,
    // the first frame before the first, the last one past the end. Read on from the frames
    // held when it lies a short way ahead, else decoded from the key frame before it.
    std::expected<const AVFrame*, MediaError> frameAt(int64_t target);
    // The frame after the last one handed out (the first one at the start); null at the end.
    std::expected<const AVFrame*, MediaError> next();
    // The frame decoded after the last one handed out, when one is.
    const AVFrame* lookahead() const { return m_lookahead.get(); }

    // Forgets the frames held; the next frameAt() seeks.
    void clear();
    // After the decoder changed: decodes again from the key frame up to the frame last handed
    // out, so reading goes on after it.
    std::expected<void, MediaError> decodeUpToCurrent();

private:
    std::expected<void, MediaError> seekTo(int64_t pts);
    std::expected<FramePtr, MediaError> takeNext();

    FrameDemuxer& m_input;
    FrameDecoder& m_decoder;
    FramePtr m_current;   // last returned frame, or null
    FramePtr m_lookahead; // decoded frame after m_current, or null
};

} // namespace frambolt::detail
