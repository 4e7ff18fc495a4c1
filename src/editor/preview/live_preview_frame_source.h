#pragma once

// The live preview's source pictures: the frames the preview players show now for the main
// recording and the camera, and decoded frames (through the export's reader-backed source)
// for everything else and for a player that has no frame yet. The incoming scene of a scene
// transition shows only what the transition's player or its stills give: it is never decoded
// on the render thread, and shows its placeholder until a picture is there.
//
// Thread contract: setLiveFrames() on the main thread; frame() on the render worker's
// thread; the live frames are guarded by m_mutex.

#include "export/sources/reader_frame_source.h"
#include "render/compositor/frame_source.h"

#include <QImage>
#include <QString>

#include <mutex>
#include <optional>

namespace frambolt {

struct LiveSourceFrame {
    QString path; // the player's file
    QImage image;
};

class LivePreviewFrameSource final : public FrameSource {
public:
    explicit LivePreviewFrameSource(FrameReaderOptions decodeOptions = {});

    void setLiveFrames(std::optional<LiveSourceFrame> main, std::optional<LiveSourceFrame> camera,
                       std::optional<LiveSourceFrame> incomingMain = std::nullopt,
                       std::optional<LiveSourceFrame> incomingCamera = std::nullopt);
    std::expected<QImage, FrameSourceError> frame(const SourceFrameNeed& need) override;

private:
    ReaderFrameSource m_decoded;
    std::mutex m_mutex;
    std::optional<LiveSourceFrame> m_main;           // guarded by m_mutex
    std::optional<LiveSourceFrame> m_camera;         // guarded by m_mutex
    std::optional<LiveSourceFrame> m_incomingMain;   // guarded by m_mutex
    std::optional<LiveSourceFrame> m_incomingCamera; // guarded by m_mutex
};

} // namespace frambolt
