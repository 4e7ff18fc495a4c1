/*
 * Sizes, composes, encodes and writes one still image. exportCompositeImage runs these steps in
 * order and returns at the first that fails, so the target file is opened only once the encoded
 * bytes exist. StillImageExportJob runs that whole chain on its worker and posts the result to the
 * receiver.
 */
#include "export/stills/still_image_export.h"

#include "export/reporting/export_errors.h"
#include "export/stills/still_image_composer.h"

#include "export/formats/export_stage_size.h"
#include "export/sources/reader_frame_source.h"
#include "render/compositor/frame_renderer.h"

#include <QSaveFile>

namespace frambolt {

double compressionQuality(EditorExportQuality quality)
{
    switch (quality) {
    case EditorExportQuality::low: return 0.78;
    case EditorExportQuality::medium: return 0.88;
    case EditorExportQuality::high: return 0.95;
    }
    // Reached only by a value outside the enumerators, which gets the quality of high.
    return 0.95;
}

QSize scaledExportStageSize(EditorCanvasRatio ratio, EditorImagePixelDensity density)
{
    QSizeF size;
    switch (ratio) {
    case EditorCanvasRatio::ratio16x9: size = {1920, 1080}; break;
    case EditorCanvasRatio::ratio4x3: size = {1920, 1440}; break;
    case EditorCanvasRatio::ratio1x1: size = {1920, 1920}; break;
    case EditorCanvasRatio::ratio3x4: size = {1440, 1920}; break;
    case EditorCanvasRatio::ratio9x16: size = {1080, 1920}; break;
    }
    // 16:9 at x2 hands 3840 × 2160 (1920 × 2, 1080 × 2) to evenExportSize; a density other than x2
    // keeps the base size.
    const double factor = density == EditorImagePixelDensity::x2 ? 2 : 1;
    return evenExportSize(size.width() * factor, size.height() * factor);
}

std::expected<QImage, FeatureError> composeStillImage(FrameProjectSnapshot snapshot, double time,
                                                      std::shared_ptr<FrameSource> source,
                                                      std::shared_ptr<BackgroundPictures> pictures,
                                                      FrameAnnotationServices annotations)
{
    // The composer lives for this one call, so its renderer keeps nothing for a later still. The
    // source is dereferenced here and must not be null.
    return StillImageComposer(std::move(pictures))
        .compose(std::move(snapshot), time, *source, std::move(annotations));
}

std::expected<void, FeatureError> exportCompositeImage(const StillImageExportRequest& request,
                                                       std::shared_ptr<FrameSource> source,
                                                       std::shared_ptr<BackgroundPictures> pictures)
{
    FrameProjectSnapshot snapshot = request.snapshot;
    // Must come before composing, which draws at the snapshot's stage size; the request is const,
    // so a copy takes the change.
    snapshot.settings.stageSize = scaledExportStageSize(request.canvasRatio, request.pixelDensity);
    auto picture = composeStillImage(std::move(snapshot), request.time, std::move(source),
                                     std::move(pictures), request.annotations);
    if (!picture)
        return std::unexpected(picture.error());
    const auto data =
        encodedImageData(*picture, request.format, compressionQuality(request.quality));
    if (!data)
        return std::unexpected(stillImageExportError(ExportErrorCode::stillImageNotEncoded));
    QSaveFile file(request.path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). The checks
    // short-circuit, so a failed open or a short write never reaches commit() and a file already
    // at the path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit())
        return std::unexpected(exportError(ExportErrorCode::stillImageNotWritten,
                                           QStringLiteral("“%1” could not be written (%2).")
                                               .arg(request.path, file.errorString())));
    return {};
}

StillImageExportJob::StillImageExportJob(StillImageExportRequest request,
                                         std::shared_ptr<BackgroundPictures> pictures,
                                         QObject* receiver, Completion completion)
    : m_worker(receiver, [request = std::move(request), pictures = std::move(pictures),
                          completion = std::move(completion)](std::stop_token,
                                                              const ExportWorker::Post& post) {
          auto result =
              exportCompositeImage(request, std::make_shared<ReaderFrameSource>(), pictures);
          // Without a completion the still is exported all the same and nothing is posted. The
          // posted call owns copies of the completion and the result, so it needs nothing of the
          // worker's closure.
          if (completion)
              post([completion, result = std::move(result)] { completion(result); });
      })
{
}

} // namespace frambolt
