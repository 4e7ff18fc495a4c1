#include "export/stills/still_image_composer.h"

#include "export/reporting/export_errors.h"
#include "export/stills/still_image_pictures.h"

namespace frambolt {

StillImageComposer::StillImageComposer(std::shared_ptr<BackgroundPictures> pictures)
    // Sources are handed to each compose(): the renderer only composes fetched frames.
    : m_renderer(nullptr, std::move(pictures))
{
}

std::expected<QImage, FeatureError> StillImageComposer::compose(FrameProjectSnapshot snapshot,
                                                                double time, FrameSource& source,
                                                                FrameAnnotationServices annotations)
{
    snapshot.mouseTraces.clear(); // a still shows no recorded pointer
    snapshot.settings.target = FrameRenderTarget::exportVideo;
    if (!annotations.fillPicture)
        annotations.fillPicture = fileAnnotationFillPictures();
    m_renderer.setAnnotationPainter(frameAnnotationPainter(std::move(annotations)));
    std::expected<RenderedFrame, FrameRenderError> rendered =
        std::unexpected(FrameRenderError::cancelled);
    if (auto fetched = fetchFrame(snapshot, time, source))
        rendered = m_renderer.compose(snapshot, std::move(*fetched));
    m_renderer.setAnnotationPainter({}); // its services go with this still
    if (!rendered || rendered->image.isNull())
        return std::unexpected(stillImageExportError(ExportErrorCode::stillImageNotComposed));
    for (const SourceFrameFailure& failure : rendered->failures) {
        if (failure.need.role == SourceFrameRole::main) {
            const FrameSourceFacts* facts = snapshot.facts(failure.need.sourceURL);
            const bool video = !facts || facts->isVideo;
            return std::unexpected(
                stillImageExportError(ExportErrorCode::stillImageSourceUnreadable,
                                      video ? failure.error.message : QString()));
        }
    }
    // An incoming scene whose recording could not be read is left out: the transition blends
    // into nothing there.
    QImage still = finishedFrameImage(*rendered, &m_renderer.canvases());
    // Kept shared: once the caller lets it go, the next still is drawn into its memory.
    m_renderer.canvases().keep(still);
    return still;
}

} // namespace frambolt
