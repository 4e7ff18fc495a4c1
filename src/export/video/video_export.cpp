/*
 * Runs a whole video export, from the planning snapshot to the finished file. exportVideo fits the
 * snapshot to the job, builds the composition, checks the background pictures and sets the frame
 * total before anything is rendered. The timeline is then cut by the segment plan: several ranges
 * go through the segment folder and a merge, a single one straight through exportRange. The
 * context filled at the start is handed to each later stage, and the run carries progress, log
 * lines and cancelling. Both ways end by logging what the output holds.
 */
#include "export/video/video_export.h"

#include "export/planning/export_composition_builder.h"
#include "export/reporting/export_diagnostics.h"
#include "export/reporting/export_errors.h"
#include "export/pipeline/export_stage_support.h"
#include "project/file_system.h"
#include "render/backgrounds/background_pictures.h"
#include "render/backgrounds/stage_background.h"

#include <QFileInfo>

#include <cmath>

namespace frambolt {

// Works on its own copy, so the caller's snapshot stays as it was. Rate, sound, render target and
// stage size are taken from the job, so the composition is planned with the values the encoder
// will use.
ExportPlanningSnapshot planningForJob(ExportPlanningSnapshot planning, const VideoExportJob& job)
{
    planning.rate = job.rate();
    planning.soundEnabled = job.soundEnabled();
    planning.frames.settings.target = FrameRenderTarget::exportVideo;
    planning.frames.settings.stageSize = job.size();
    return planning;
}

namespace {

// Only informs: a file that gives no diagnostics is passed over in silence, and the export still
// counts as a success.
void logOutputDiagnostics(VideoExportRun& run, const QString& outputPath,
                          const ExportFrameRate& rate)
{
    if (auto diagnostics = exportedVideoDiagnostics(outputPath)) {
        run.log(exportDiagnosticsLine(*diagnostics, rate));
        if (const auto warning = exportCadenceWarning(*diagnostics, rate))
            run.log(*warning);
    }
}

// The whole timeline: from the start to the composition's end on the frame grid.
ExportTimeRange wholeTimeline(const VideoExportContext& context)
{
    const ExportFrameRate& rate = context.job.rate();
    ExportTimeRange range;
    range.start = MediaTime::zero();
    const MediaTime aligned = alignedTime(context.composition.duration, rate.timescale());
    // A duration that aligns to zero is kept unaligned, so a very short composition doesn't turn
    // into an empty range.
    range.duration = aligned > MediaTime::zero() ? aligned : context.composition.duration;
    return range;
}

int64_t wholeFrameCount(const ExportTimeRange& range, const ExportFrameRate& rate)
{
    // A started frame counts as a whole one: 10.01 s at 30 fps is 300.3 and gives 301. The 1e-6
    // keeps floating-point noise from adding a frame, so 2 s stays at 60. Durations under 0.1 s
    // count as 0.1 s, which is 3 frames at 30 fps, and the result is at least 1.
    return std::max<int64_t>(
        1, int64_t(
               std::ceil(std::max(range.duration.seconds(), 0.1) * rate.framesPerSecond() - 1e-6)));
}

// A background picture that lies on disk but cannot be read: the export ends naming it rather
// than drawing the plain colour in its place. (A background whose file is gone draws the colour,
// as it always has.)
std::optional<FeatureError> undrawableBackgroundError(const FrameProjectSnapshot& frames,
                                                      BackgroundPictures* pictures)
{
    if (!pictures)
        return std::nullopt;
    // The project's look comes first, then those of clips that have their own. These are pointers
    // into `frames`, so the snapshot must not change while the list is in use.
    std::vector<const ZelEditorState*> looks{&frames.projectLook};
    for (const TimelineTrack& track : frames.timeline.tracks)
        for (const TimelineClip& clip : track.clips)
            if (clip.editorState)
                looks.push_back(&*clip.editorState);
    for (const ZelEditorState* look : looks) {
        // Only an uploaded picture in a local file can be checked on disk; looks with another
        // mode, no picture or another kind of URL are passed over.
        if (backgroundMode(*look) != EditorBackgroundMode::image || !look->uploadedBackgroundURL ||
            !look->uploadedBackgroundURL->isLocalFile())
            continue;
        const QUrl& url = *look->uploadedBackgroundURL;
        const QString path = FileSystem::standardizedFileURL(url).toLocalFile();
        if (QFileInfo(path).isFile() && pictures->uploadedImage(url).isNull())
            return exportError(ExportErrorCode::undrawableLayer,
                               QStringLiteral("The background picture “%1” could not be drawn: "
                                              "it can't be decoded.")
                                   .arg(QFileInfo(path).fileName()));
    }
    return std::nullopt;
}

} // namespace

std::expected<void, FeatureError> exportVideo(const ExportPlanningSnapshot& planning,
                                              const ExportPictureServices& pictures,
                                              const VideoExportJob& job, const QString& outputPath,
                                              VideoExportRun& run, const VideoExportHooks& hooks,
                                              const SegmentedExportOptions& segmentation)
{
    // Detaches the renderer on every way out, early error returns included, because the run
    // belongs to the caller and outlives this call. Declared before the context, it is destroyed
    // after it.
    struct DetachRenderer {
        VideoExportRun& run;
        ~DetachRenderer() { run.detachRenderer(); }
    } detach{run};

    // 1. The composition of the job's planning snapshot.
    const ExportPlanningReporter reporter{
        [&run](const EditorExportProgressUpdate& u) { run.report(u); },
        [&run](const QString& line) { run.log(line); }};
    VideoExportContext context;
    context.job = job;
    context.planning = planningForJob(planning, job);
    context.pictures = pictures;
    context.basePresets = job.basePresets();
    context.hooks = hooks;
    auto composition = buildExportComposition(context.planning, reporter);
    if (!composition)
        return std::unexpected(composition.error());
    // Has to be in place before wholeTimeline and the later stages, which read the duration and
    // the audio from the context.
    context.composition = std::move(*composition);
    if (run.isCancelled())
        return std::unexpected(cancelledExportError());
    // Checked before rendering starts, so an unreadable picture ends the export now and not after
    // minutes of work.
    if (auto background =
            undrawableBackgroundError(context.planning.frames, pictures.backgroundPictures.get()))
        return std::unexpected(*background);

    // The frames the file will hold, from the composition as built: the count the progress
    // shows from now on.
    const ExportTimeRange range = wholeTimeline(context);
    // Set before the segments are exported, because exportSegmentFiles caps its completed frames
    // at this total.
    run.setTotalFrames(wholeFrameCount(range, job.rate()));
    EditorExportProgressUpdate layers;
    layers.progress = 0.13;
    layers.phase = QStringLiteral("Preparing layers");
    layers.detail = QStringLiteral("Resolving camera overlays, backgrounds, annotations, "
                                   "transitions, and cursor traces.");
    layers.totalFrames = int(run.totalFrames());
    run.report(layers);
    // The plan decides the way: more than one range takes the segment way, otherwise `range` is
    // exported whole below.
    const auto ranges = segmentRanges(range, job.rate(), segmentation.plan);

    // 2a. A long timeline: the segments, then their merge.
    if (ranges.size() > 1) {
        auto folder = prepareSegmentFolder(context, run, ranges, outputPath, segmentation);
        if (!folder)
            return std::unexpected(folder.error());
        // The same fallback as in prepareSegmentFolder, so both build the same segment paths and
        // find each other's files.
        const QString naming =
            segmentation.namingPath.isEmpty() ? outputPath : segmentation.namingPath;
        auto files = exportSegmentFiles(context, run, ranges, *folder, naming);
        if (!files)
            return std::unexpected(files.error());
        // A failed merge returns before the folder is removed, so the rendered segments are still
        // there for another try.
        if (auto merged = mergeExportedSegments(context, run, *files, outputPath, range); !merged)
            return merged;
        logOutputDiagnostics(run, outputPath, job.rate());
        removeSegmentFolder(run, *folder);
        return {};
    }

    // 2b. Otherwise the whole timeline as one range.
    const ExportProfile& profile = job.profile();
    run.log(profile.rendersThroughIntermediate
                ? QStringLiteral("Using two-step MP4 export pipeline (composite MOV -> transcode "
                                 "MP4)")
                : QStringLiteral("Using single-step MOV export pipeline"));
    run.report({0.2, std::nullopt, QStringLiteral("Starting renderer"),
                QStringLiteral("The frame count will begin once the renderer starts."),
                std::nullopt, std::nullopt, std::nullopt});
    RangeExportRequest request;
    request.range = range;
    request.outputPath = outputPath;
    request.progressStart = 0.22;
    // The profile says where rendering ends on the progress scale, since one that goes through an
    // intermediate movie has a second step to report as well.
    request.progressEnd = profile.renderProgressEnd;
    if (auto exported = exportRange(context, run, request); !exported)
        return exported;

    // 3. What the output actually holds.
    logOutputDiagnostics(run, outputPath, job.rate());
    return {};
}

} // namespace frambolt
