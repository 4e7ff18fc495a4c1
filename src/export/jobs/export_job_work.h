#pragma once

// The part of an export job that runs on a worker: the frame snapshot built from the project
// the editor handed over at the job's start, then exactly one exporter (audio only, video or
// still image) writing a hidden partial file beside the output, which is renamed onto the
// output's name only after the exporter succeeded. A failed or cancelled export leaves no
// file under the output's name.
//
// Thread contract: runExportJobWork blocks (probe, decode, encode, disk) and runs on a worker
// thread; its progress and log sinks are called on that thread and on the exporters' threads.

#include "core/feature_error.h"
#include "export/options/editor_export_options.h"
#include "export/reporting/export_progress_update.h"
#include "export/video/video_export.h"
#include "export/formats/video_export_job.h"
#include "media/still_image_encoding.h"
#include "project/zel_project_file.h"
#include "render/backgrounds/background_pictures.h"
#include "render/editor_options.h"
#include "render/text/frame_annotations.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <memory>
#include <optional>
#include <stop_token>

namespace frambolt {

enum class ExportJobKind { audioOnly, video, image };

// Everything the worker reads, taken on the main thread when the job starts, so the editor
// may go on changing while the export runs.
struct ExportJobWork {
    ExportJobKind kind = ExportJobKind::video;
    ZelProjectFile project;                   // the timeline carrying the live look
    FrameRenderSettings frameSettings;        // preview stage; the stage size is the job's
    std::optional<QUrl> sessionMouseTraceURL; // the session's own pointer trace
    double projectBaselineDuration = 0;
    QString projectTitleStem;

    VideoExportJob video;                // format, frame rate, stage size, qualities
    SegmentedExportOptions segmentation; // resume folder, folder handler, plan

    EditorExportAudioFormat audioFormat = EditorExportAudioFormat::m4a;
    EditorExportAudioQuality audioQuality = EditorExportAudioQuality::high;

    double imageTime = 0; // the playhead
    EditorCanvasRatio canvasRatio = EditorCanvasRatio::ratio16x9;
    EditorImagePixelDensity imagePixelDensity = EditorImagePixelDensity::x2;
    StillImageFormat imageFormat = StillImageFormat::png;
    EditorExportQuality imageQuality = EditorExportQuality::high;

    std::shared_ptr<BackgroundPictures> backgroundPictures;
    FrameAnnotationServices annotations; // fonts, HTML snapshots, fill pictures
};

// A hash of what the export renders (project, settings), for the segment folder's manifest.
QString exportJobSnapshotHash(const ExportJobWork& work);

// Writes the export to `outputPath` (through a partial file renamed onto it at the end); gives
// the path written. Progress and log lines (prefixed "Editor: ") go to the sinks; `stop`
// cancels. Errors are the exporter's.
std::expected<QString, FeatureError> runExportJobWork(const ExportJobWork& work,
                                                      const QString& outputPath,
                                                      const EditorExportProgressHandler& progress,
                                                      const ExportLogSink& log,
                                                      std::stop_token stop);

} // namespace frambolt
