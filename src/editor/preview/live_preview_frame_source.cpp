/*
 * Answers each request for a source picture with the matching player's live frame, or else by
 * decoding. setLiveFrames() replaces the four live frames together under the mutex, and frame()
 * picks one by the role of the need. Only the main and camera roles, and roles without a live
 * frame, can reach the decoder.
 */
#include "editor/preview/live_preview_frame_source.h"

namespace frambolt {

LivePreviewFrameSource::LivePreviewFrameSource(FrameReaderOptions decodeOptions)
    : m_decoded(std::move(decodeOptions))
{
}

void LivePreviewFrameSource::setLiveFrames(std::optional<LiveSourceFrame> main,
                                           std::optional<LiveSourceFrame> camera,
                                           std::optional<LiveSourceFrame> incomingMain,
                                           std::optional<LiveSourceFrame> incomingCamera)
{
    std::lock_guard lock(m_mutex);
    // All four are replaced on each call, so leaving out the incoming frames clears those of an
    // earlier transition.
    m_main = std::move(main);
    m_camera = std::move(camera);
    m_incomingMain = std::move(incomingMain);
    m_incomingCamera = std::move(incomingCamera);
}

std::expected<QImage, FrameSourceError> LivePreviewFrameSource::frame(const SourceFrameNeed& need)
{
    {
        std::lock_guard lock(m_mutex);
        // Stays null for a role that no player serves; such a need goes straight to the decoder.
        const std::optional<LiveSourceFrame>* live = nullptr;
        const bool incoming = need.role == SourceFrameRole::transitionMain ||
                              need.role == SourceFrameRole::transitionCamera;
        if (need.role == SourceFrameRole::main)
            live = &m_main;
        else if (need.role == SourceFrameRole::camera)
            live = &m_camera;
        else if (need.role == SourceFrameRole::transitionMain)
            live = &m_incomingMain;
        else if (need.role == SourceFrameRole::transitionCamera)
            live = &m_incomingCamera;
        // A player's frame stands for its file only; another file is decoded.
        if (live && *live && (*live)->path == need.sourceURL.toLocalFile() &&
            !(*live)->image.isNull())
            return (*live)->image;
        if (incoming)
            return std::unexpected(FrameSourceError{
                QStringLiteral("“%1” is not ready yet.").arg(need.sourceURL.fileName())});
    }
    // Runs after the lock is released, so a slow decode does not hold up setLiveFrames() on the
    // main thread.
    return m_decoded.frame(need);
}

} // namespace frambolt
