/*
 * Answers frame requests from the newest images held for the main and camera roles, and decodes
 * the source file when none of them fits. The mutex guards the held pair, so one thread can
 * replace it while another asks for a frame.
 */
#include "editor/live_preview_frame_source.h"

namespace frambolt {

LivePreviewFrameSource::LivePreviewFrameSource(FrameReaderOptions decodeOptions)
    : m_decoded(std::move(decodeOptions))
{
}

void LivePreviewFrameSource::setLiveFrames(std::optional<LiveSourceFrame> main,
                                           std::optional<LiveSourceFrame> camera)
{
    std::lock_guard lock(m_mutex);
    m_main = std::move(main);
    m_camera = std::move(camera);
}

std::expected<QImage, FrameSourceError> LivePreviewFrameSource::frame(const SourceFrameNeed& need)
{
    {
        std::lock_guard lock(m_mutex);
        const std::optional<LiveSourceFrame>* live = nullptr;
        if (need.role == SourceFrameRole::main)
            live = &m_main;
        else if (need.role == SourceFrameRole::camera)
            live = &m_camera;
        // A player's frame stands for its file only; another file is decoded.
        if (live && *live && (*live)->path == need.sourceURL.toLocalFile() &&
            !(*live)->image.isNull())
            return (*live)->image;
    }
    // Runs after the lock is released, so a slow decode does not hold up setLiveFrames.
    return m_decoded.frame(need);
}

} // namespace frambolt
