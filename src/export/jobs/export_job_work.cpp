/*
 * Turns one job description into one written file. runExportJobWork completes a private copy of
 * the job, then hands exportAtFreeName a callback that picks the exporter by kind and sees only
 * the partial path. Each exporter first builds the frame snapshot from the project, the video and
 * audio ones as part of a planning snapshot. exportJobSnapshotHash stands apart from that run and
 * only digests the fields it lists.
 */
#include "export/jobs/export_job_work.h"

#include "export/annotations/annotation_picture_source.h"
#include "export/audio/audio_only_export.h"
#include "export/planning/export_composition_builder.h"
#include "export/jobs/export_output_file.h"
#include "export/sources/frame_source_probe.h"
#include "render/compositor/frame_snapshot_builder.h"
#include "export/sources/reader_frame_source.h"
#include "export/stills/still_image_export.h"
#include "core/sha256.h"
#include "project/zel_project_service.h"

namespace frambolt {

namespace {

// The frame settings of the export: the job's stage size.
FrameRenderSettings frameSettings(const ExportJobWork& work)
{
    // The stage size carried by the job's frame settings is overwritten, while the preview stage
    // is kept. Still pictures and sound exports take work.video.size() as well, not just videos.
    FrameRenderSettings settings = work.frameSettings;
    settings.stageSize = work.video.size();
    return settings;
}

// Shared by the video and audio paths, so both plan from the same timeline, rate and baseline
// duration. The probe reads source files, so this can block on the disk.
ExportPlanningSnapshot planningSnapshot(const ExportJobWork& work)
{
    ExportPlanningSnapshot planning;
    planning.frames = buildFrameProjectSnapshot(work.project, frameSettings(work),
                                                probedSourceFacts, work.sessionMouseTraceURL);
    planning.rate = work.video.rate();
    planning.soundEnabled = work.video.soundEnabled();
    planning.projectBaselineDuration = work.projectBaselineDuration;
    planning.projectTitleStem = work.projectTitleStem;
    return planning;
}

FrameAnnotationServices annotationServices(const ExportJobWork& work)
{
    // A fill picture service given by the caller wins; the one that reads files only fills the
    // gap.
    FrameAnnotationServices services = work.annotations;
    if (!services.fillPicture)
        services.fillPicture = fileAnnotationFillPictures();
    return services;
}

std::expected<void, FeatureError> exportVideoFile(const ExportJobWork& work, const QString& path,
                                                  const EditorExportProgressHandler& progress,
                                                  const ExportLogSink& log, std::stop_token stop)
{
    const ExportPlanningSnapshot planning = planningSnapshot(work);
    ExportPictureServices pictures;
    pictures.backgroundPictures = work.backgroundPictures;
    // The annotation source needs the timeline's duration and the preview stage size, both taken
    // from the snapshot, so the planning has to be built first.
    pictures.annotations = std::make_shared<PainterAnnotationPictureSource>(
        annotationServices(work), frameTimelineDuration(planning.frames.timeline),
        planning.frames.settings.previewStageSize);
    VideoExportRun run(progress, log);
    // A folder removed while the frames are drawn ends the export within a frame, not after
    // the whole render (exportAtFreeName names the folder).
    run.setFrameCheck([path] { return exportFolderExists(path); });
    // Declared after `run` and therefore destroyed before it, so a late stop request cannot reach
    // a run that no longer exists. If the stop was already requested, the callback fires right
    // here, before exportVideo begins.
    const std::stop_callback cancel(stop, [&run] { run.cancel(); });
    return exportVideo(planning, pictures, work.video, path, run, {}, work.segmentation);
}

std::expected<void, FeatureError> exportAudioFile(const ExportJobWork& work, const QString& path,
                                                  const EditorExportProgressHandler& progress,
                                                  const ExportLogSink& log, std::stop_token stop)
{
    ExportPlanningSnapshot planning = planningSnapshot(work);
    // The video options may have sound turned off, and planningSnapshot copies that setting;
    // without this line such a job would plan its audio file with no sound.
    planning.soundEnabled = true;
    const ExportPlanningReporter reporter{
        {}, [&log](const QString& line) { log(QStringLiteral("Editor: ") + line); }};
    auto composition = buildExportComposition(planning, reporter);
    if (!composition)
        return std::unexpected(composition.error());
    // The token goes straight to this exporter, so no stop callback is needed as in the video
    // path.
    return exportAudioOnlyComposition(audioMixPlan(*composition), path, work.audioFormat,
                                      work.audioQuality, {progress, log}, stop);
}

std::expected<void, FeatureError> exportImageFile(const ExportJobWork& work, const QString& path)
{
    StillImageExportRequest request;
    request.snapshot = buildFrameProjectSnapshot(work.project, frameSettings(work),
                                                 probedSourceFacts, work.sessionMouseTraceURL);
    request.time = work.imageTime;
    request.canvasRatio = work.canvasRatio;
    request.pixelDensity = work.imagePixelDensity;
    request.format = work.imageFormat;
    request.quality = work.imageQuality;
    request.path = path;
    request.annotations = work.annotations;
    return exportCompositeImage(request, std::make_shared<ReaderFrameSource>(),
                                work.backgroundPictures);
}

} // namespace

QString exportJobSnapshotHash(const ExportJobWork& work)
{
    Sha256 hash;
    // The copy lets savedAt be cleared although the job is const: an unchanged project saved at
    // 10:00 and again at 10:05 gives the same hash.
    ZelProjectFile project = work.project;
    project.savedAt = {}; // when it was taken is no part of what it renders
    if (auto encoded = ZelProjectService().encodedData(project))
        hash.addData(*encoded);
    const FrameRenderSettings& s = work.frameSettings;
    // A 3840x2160 stage without a preview size, a baseline of 12.5 and the title Demo give
    // "3840x2160 0 0 12.5 Demo". With the title filled in last, a marker such as %1 inside it is
    // not replaced by a later arg() call. Changing this text changes the hashes of unchanged jobs.
    hash.addData(QStringLiteral("%1x%2 %3 %4 %5 %6")
                     .arg(work.video.size().width())
                     .arg(work.video.size().height())
                     .arg(s.previewStageSize ? s.previewStageSize->width() : 0)
                     .arg(s.previewStageSize ? s.previewStageSize->height() : 0)
                     .arg(work.projectBaselineDuration)
                     .arg(work.projectTitleStem)
                     .toUtf8());
    if (work.sessionMouseTraceURL)
        hash.addData(work.sessionMouseTraceURL->toString().toUtf8());
    return hash.hexDigest();
}

std::expected<QString, FeatureError> runExportJobWork(const ExportJobWork& given,
                                                      const QString& outputPath,
                                                      const EditorExportProgressHandler& progress,
                                                      const ExportLogSink& log,
                                                      std::stop_token stop)
{
    ExportJobWork work = given;
    if (!work.backgroundPictures) // the compositor always draws through a picture library
        work.backgroundPictures = std::make_shared<BackgroundPictures>(QStringList{});
    // The audio path calls the log without checking it, so an empty sink has to become one that
    // does nothing before it is passed down.
    const ExportLogSink sink = log ? log : ExportLogSink([](const QString&) {});
    const EditorExportProgressHandler report =
        progress ? progress : EditorExportProgressHandler([](const EditorExportProgressUpdate&) {});
    // Capturing by reference holds because exportAtFreeName calls the lambda before it returns.
    // The path given back can differ from outputPath: if clip.mp4 is taken, the export lands at
    // clip-2.mp4.
    return exportAtFreeName(outputPath, [&](const QString& partial) {
        switch (work.kind) {
        case ExportJobKind::audioOnly: return exportAudioFile(work, partial, report, sink, stop);
        case ExportJobKind::video: return exportVideoFile(work, partial, report, sink, stop);
        case ExportJobKind::image: return exportImageFile(work, partial);
        }
        return std::expected<void, FeatureError>{};
    });
}

} // namespace frambolt
