#pragma once

// The decoder of a frame reader's video stream. Internal to the media module.

#include "media/detail/ffmpeg_handles.h"
#include "media/records/media_error.h"

#include <expected>

namespace frambolt::detail {

class FrameDemuxer;

// Decodes the packets of a FrameDemuxer's stream into frames, with the decoder threads it was
// opened with (frame and slice threads). For a first picture on screen it can set its
// frame-threaded decoder aside and decode without frame threads for a while.
//
// Thread contract: not thread-safe; one thread at a time, as its reader.
class FrameDecoder {
public:
    // `threads` 0 = automatic.
    static std::expected<FrameDecoder, MediaError> open(const AVStream* stream, int threads);

    // The next frame, fed from `input` as the decoder asks; null once the stream is drained.
    // Damaged packets and frames are skipped.
    std::expected<FramePtr, MediaError> decodeNext(FrameDemuxer& input);
    // The stream was drained: no frame comes until the next seek.
    bool atEnd() const { return m_atEnd; }
    // Forgets what was fed, after the input was sought.
    void flush();

    // Decodes without frame threads from the next seek on, the frame-threaded decoder set
    // aside; false when such a decoder could not be opened.
    bool setFrameThreadsAside(const AVStream* stream);
    bool frameThreadsAside() const { return bool(m_threaded); }
    // The frame-threaded decoder back, to be sought before it decodes; false when it was not
    // set aside.
    bool takeFrameThreadsBack();

private:
    FrameDecoder(CodecContextPtr context, int threads);

    CodecContextPtr m_context;
    CodecContextPtr m_threaded; // set aside while one without frame threads is in use
    int m_threads = 0;
    PacketPtr m_packet = makePacket();
    bool m_atEnd = false;      // the decoder has been drained
    bool m_inputAtEnd = false; // the input gave its last packet
};

} // namespace frambolt::detail
