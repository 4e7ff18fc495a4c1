#include "media/detail/frame_decoder.h"

#include "media/detail/frame_demuxer.h"

#include <utility>

namespace frambolt::detail {

std::expected<FrameDecoder, MediaError> FrameDecoder::open(const AVStream* stream, int threads)
{
    auto context = openDecoder(stream, threads);
    if (!context)
        return std::unexpected(context.error());
    return FrameDecoder(std::move(*context), threads);
}

FrameDecoder::FrameDecoder(CodecContextPtr context, int threads)
    : m_context(std::move(context)), m_threads(threads)
{
}

std::expected<FramePtr, MediaError> FrameDecoder::decodeNext(FrameDemuxer& input)
{
    FramePtr frame = makeFrame();
    while (true) {
        int result = avcodec_receive_frame(m_context.get(), frame.get());
        if (result == 0)
            return frame;
        if (result == AVERROR_EOF) {
            m_atEnd = true;
            return FramePtr();
        }
        // A damaged frame is skipped like a damaged packet (frame threads report a packet's
        // damage here, one frame later).
        if (result == AVERROR_INVALIDDATA)
            continue;
        if (result != AVERROR(EAGAIN))
            return std::unexpected(input.readError(result));
        if (m_inputAtEnd) {
            // Nothing more to feed; a decoder that still wants input is done.
            m_atEnd = true;
            return FramePtr();
        }
        result = input.read(m_packet.get());
        if (result < 0) {
            // End of file or a truncated file: drain what was decoded so far.
            m_inputAtEnd = true;
            avcodec_send_packet(m_context.get(), nullptr);
            continue;
        }
        result = avcodec_send_packet(m_context.get(), m_packet.get());
        av_packet_unref(m_packet.get());
        // Damaged packets are skipped; the decoder recovers at the next key frame.
        if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_INVALIDDATA)
            return std::unexpected(input.readError(result));
    }
}

void FrameDecoder::flush()
{
    avcodec_flush_buffers(m_context.get());
    m_atEnd = false;
    m_inputAtEnd = false;
}

bool FrameDecoder::setFrameThreadsAside(const AVStream* stream)
{
    auto single = openDecoder(stream, m_threads, false);
    if (!single)
        return false;
    m_threaded = std::exchange(m_context, std::move(*single));
    return true;
}

bool FrameDecoder::takeFrameThreadsBack()
{
    if (!m_threaded)
        return false;
    m_context = std::move(m_threaded);
    return true;
}

} // namespace frambolt::detail
