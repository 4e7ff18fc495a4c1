#include "media/detail/frame_seek_cache.h"

#include "media/detail/frame_decoder.h"
#include "media/detail/frame_demuxer.h"

#include <QFileInfo>

namespace frambolt::detail {
namespace {

// Forward decoding is preferred over seeking for targets at most this far ahead.
constexpr double forwardDecodeLimitSeconds = 1.0;

} // namespace

FrameSeekCache::FrameSeekCache(FrameDemuxer& input, FrameDecoder& decoder)
    : m_input(input), m_decoder(decoder)
{
}

void FrameSeekCache::clear()
{
    m_current.reset();
    m_lookahead.reset();
}

std::expected<void, MediaError> FrameSeekCache::seekTo(int64_t pts)
{
    if (auto sought = m_input.seekTo(pts); !sought)
        return sought;
    m_decoder.flush();
    clear();
    return {};
}

// The look-ahead when there is one, else a decoded frame.
std::expected<FramePtr, MediaError> FrameSeekCache::takeNext()
{
    if (m_lookahead)
        return std::move(m_lookahead);
    if (m_decoder.atEnd())
        return FramePtr();
    return m_decoder.decodeNext(m_input);
}

std::expected<const AVFrame*, MediaError> FrameSeekCache::next()
{
    auto next = takeNext();
    if (!next)
        return std::unexpected(next.error());
    if (!*next)
        return nullptr;
    m_current = std::move(*next);
    return m_current.get();
}

std::expected<const AVFrame*, MediaError> FrameSeekCache::frameAt(int64_t target)
{
    // Already showing, or a short way ahead: decode forward from where we are.
    bool forward = false;
    if (m_current) {
        const int64_t currentPts = m_input.framePts(m_current.get());
        if (target >= currentPts) {
            if (m_decoder.atEnd() && !m_lookahead)
                return m_current.get();
            if (m_lookahead && target < m_input.framePts(m_lookahead.get()))
                return m_current.get();
            forward = m_input.secondsOf(target - currentPts) <= forwardDecodeLimitSeconds;
        }
    }
    if (!forward) {
        if (auto sought = seekTo(target); !sought)
            return std::unexpected(sought.error());
    }
    bool firstAfterSeek = !forward;
    while (true) {
        auto next = takeNext();
        if (!next)
            return std::unexpected(next.error());
        if (!*next) {
            if (m_current)
                return m_current.get(); // past the end: the last frame
            if (firstAfterSeek && target > m_input.startPts()) {
                // Nothing after the key frame (a truncated file): take the last frame that can
                // be decoded from the beginning.
                if (auto restarted = seekTo(INT64_MIN); !restarted)
                    return std::unexpected(restarted.error());
                firstAfterSeek = false;
                continue;
            }
            return std::unexpected(
                makeError(MediaErrorCode::decodeFailed,
                          QStringLiteral("“%1” has no frame that can be decoded.")
                              .arg(QFileInfo(m_input.path()).fileName())));
        }
        const int64_t pts = m_input.framePts(next->get());
        if (pts > target) {
            if (m_current) {
                m_lookahead = std::move(*next);
                return m_current.get();
            }
            if (firstAfterSeek && target > m_input.startPts()) {
                // The seek landed after the target (missing index entries): read from the
                // beginning instead.
                if (auto restarted = seekTo(INT64_MIN); !restarted)
                    return std::unexpected(restarted.error());
                firstAfterSeek = false;
                continue;
            }
            m_current = std::move(*next); // before the first frame: the first frame
            return m_current.get();
        }
        m_current = std::move(*next);
        firstAfterSeek = false;
    }
}

std::expected<void, MediaError> FrameSeekCache::decodeUpToCurrent()
{
    const int64_t resumePts = m_current ? m_input.framePts(m_current.get()) : INT64_MIN;
    if (auto sought = seekTo(resumePts); !sought)
        return sought;
    if (resumePts == INT64_MIN)
        return {};
    while (true) {
        auto next = m_decoder.decodeNext(m_input);
        if (!next)
            return std::unexpected(next.error());
        if (!*next)
            return {};
        const int64_t pts = m_input.framePts(next->get());
        if (pts > resumePts) {
            m_lookahead = std::move(*next);
            return {};
        }
        m_current = std::move(*next);
        if (pts == resumePts)
            return {};
    }
}

} // namespace frambolt::detail
