#pragma once

// One render worker of the export's render loop: draws the planned frames it is handed, scene
// transition included, with its own FrameRenderer and annotation painter, and converts each
// to the encoder's picture layout when the loop was given the encoder's video settings.
//
// Thread contract: made, used and destroyed on one worker thread.

#include "export/annotations/export_frame_annotations.h"
#include "export/rendering/export_render_records.h"
#include "media/encoder_picture.h"
#include "render/compositor/frame_renderer.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>

namespace frambolt {

// A planned frame with its source pictures fetched, waiting for a worker.
struct PlannedExportFrame {
    int64_t index = 0;
    MediaTime time; // composition time, exact
    FetchedFrame frame;
};

class ExportFrameDrawer {
public:
    ExportFrameDrawer(const ExportRenderInput& input, std::shared_ptr<FrameSource> source);
    ExportFrameDrawer(const ExportFrameDrawer&) = delete; // the renderer paints through it
    ExportFrameDrawer& operator=(const ExportFrameDrawer&) = delete;

    // The frame drawn: straight into the encoder's planes where it can, else in pixels, then
    // converted when the input asked for pictures. A frame that cannot be converted here goes
    // on as an image: the encoder converts it itself and reports what fails.
    ExportRenderedFrame draw(PlannedExportFrame& frame);
    // How many of the frames drawn went straight into the encoder's planes.
    int64_t planarFrames() const { return m_planarFrames; }

private:
    // Nullopt when this frame cannot be drawn in planes (nothing was drawn then).
    std::optional<EncoderPicture> drawInPlanes(PlannedExportFrame& frame);
    QImage drawInPixels(PlannedExportFrame& frame);

    const ExportRenderInput& m_input;
    ExportFrameAnnotations m_annotations; // outlives m_renderer, which paints through it
    FrameRenderer m_renderer;
    std::optional<EncoderPictureConverter> m_converter;
    // What lies over a window drawn in planes: drawn here, laid over the planes, and cleared
    // again where it was drawn.
    QImage m_overlays;
    int64_t m_planarFrames = 0;
};

} // namespace frambolt
