#pragma once

// The still-image export: the frame at the playhead drawn by a FrameRenderer (background,
// media, camera, annotations; no pointer), with the scene transition under way blended in,
// encoded as PNG, JPEG, TIFF or HEIC and written to a file.
// Errors are of the domain "Frambolt.Export".

#include "core/feature_error.h"
#include "export/options/editor_export_options.h"
#include "export/reporting/export_errors.h"
#include "export/reporting/export_worker.h"
#include "export/stills/still_image_pictures.h"
#include "media/records/media_error.h"
#include "media/still_image_encoding.h"
#include "render/backgrounds/background_pictures.h"
#include "render/compositor/frame_plan.h"
#include "render/compositor/frame_source.h"
#include "render/editor_options.h"
#include "render/text/frame_annotations.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <stop_token>

class QObject;

namespace frambolt {

// The compression quality of an export quality: 0.78, 0.88, 0.95.
double compressionQuality(EditorExportQuality quality);

// The still's pixel size: 1920 × 1080 for 16:9 (1920 × 1440, 1920 × 1920, 1440 × 1920,
// 1080 × 1920 for the other ratios), doubled at x2.
QSize scaledExportStageSize(EditorCanvasRatio ratio, EditorImagePixelDensity density);

// The composed picture of `time` at the snapshot's stage size, annotations included: the
// outgoing scene over the incoming one during a scene transition (only the outgoing one when
// the next clip's picture cannot be read). A main source that cannot be read fails with
// ExportErrorCode::stillImageSourceUnreadable. Unset fill pictures are read from the files.
std::expected<QImage, FeatureError> composeStillImage(FrameProjectSnapshot snapshot, double time,
                                                      std::shared_ptr<FrameSource> source,
                                                      std::shared_ptr<BackgroundPictures> pictures,
                                                      FrameAnnotationServices annotations = {});

struct StillImageExportRequest {
    FrameProjectSnapshot snapshot; // its stage size is replaced by the still's size
    double time = 0;               // the playhead
    EditorCanvasRatio canvasRatio = EditorCanvasRatio::ratio16x9;
    EditorImagePixelDensity pixelDensity = EditorImagePixelDensity::x2;
    StillImageFormat format = StillImageFormat::png;
    EditorExportQuality quality = EditorExportQuality::high;
    QString path; // replaced when it exists
    // Fonts, HTML snapshots and fill pictures of the annotations (see composeStillImage).
    FrameAnnotationServices annotations;
};

// Composes, encodes and writes the still. Blocks: call it on a worker.
std::expected<void, FeatureError>
exportCompositeImage(const StillImageExportRequest& request, std::shared_ptr<FrameSource> source,
                     std::shared_ptr<BackgroundPictures> pictures);

// exportCompositeImage on a worker thread with frames decoded from the files; the one
// completion arrives on `receiver`'s thread.
class StillImageExportJob {
public:
    using Completion = std::function<void(std::expected<void, FeatureError>)>;

    StillImageExportJob(StillImageExportRequest request,
                        std::shared_ptr<BackgroundPictures> pictures, QObject* receiver,
                        Completion completion);
    void wait() { m_worker.wait(); }

private:
    ExportWorker m_worker;
};

} // namespace frambolt
