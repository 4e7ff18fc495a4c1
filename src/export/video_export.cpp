/*
 * Builds the composition of a timeline, then renders it either as one range or as segment ranges
 * that are merged at the end. exportRange is the shared core: it plans the instructions, runs the
 * render ladder and, for a format with an intermediate movie, mixes the sound meanwhile and joins
 * both in the encode ladder. A ladder tries preset after preset until one succeeds or the run is
 * cancelled. The VideoExportRun passed along carries progress, log lines, cancellation and the
 * frame total, which exportVideo must set before a range reports completed frames.
 */
#include "export/video_export.h"

#include "export/audio_only_export.h"
#include "export/export_composition_builder.h"
#include "export/export_diagnostics.h"
#include "export/export_error_description.h"
#include "export/export_errors.h"
#include "export/export_profile.h"
#include "export/segmented_export_plan.h"
#include "export/video_export_stages.h"
#include "media/audio_mixer.h"
#include "media/container_profile.h"
#include "media/media_probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cmath>

namespace frambolt {

namespace {

// Passed to renderStageAttempt in the place of a preset name by the one pass that uses no preset.
const QString kReaderWriter = QStringLiteral("ReaderWriter");
// Only wording for progress details. The segment folder itself is chosen in exportSegments, so
// changing this text moves nothing on disk.
const QString kTempFolderText = QStringLiteral("Documents/Frambolt/Temp");

// The common answer for a cancelled run: the checks between steps return it, and the ladders
// return it in place of whatever error the interrupted attempt gave. The audio mix has its own
// code, 52.
FeatureError cancelledExportError()
{
    return exportError(8, QStringLiteral("Video export cancelled."));
}

// Removes a file when the scope ends (a missing file is fine).
class TemporaryFileGuard {
public:
    // Holds just the name and creates nothing, so a guard can be set up before the stage that
    // writes the file and then covers every early return.
    explicit TemporaryFileGuard(QString path) : m_path(std::move(path)) {}
    ~TemporaryFileGuard() { QFile::remove(m_path); }
    // A copied guard would remove the file at the end of its own scope while the other guard's
    // user still needs it.
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// Builds a name in the system temp folder without creating a file. The UUID keeps exports that run
// at the same time, or leftovers of a crashed one, from sharing a name. Kind audio with extension
// m4a gives frambolt-export-audio-, the UUID without braces, then .m4a.
QString temporaryExportPath(const QString& kind, const QString& extension)
{
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("frambolt-export-%1-%2.%3")
                      .arg(kind, QUuid::createUuid().toString(QUuid::WithoutBraces), extension));
}

// For log lines. NaN and infinity give "invalid", which has to be tested before the clamp; a
// negative value gives 0.000s and 12.3456 gives 12.346s.
QString secondsText(double seconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("invalid");
    return QString::asprintf("%.3fs", std::max(seconds, 0.0));
}

// Phase and detail texts of one range export.
struct RangeTexts {
    QString preparePhase, prepareDetail;
    QString renderPhase, renderDetail;
    QString mixPhase, mixDetail, mixedPhase, mixedDetail;
    QString encodePhase, encodeDetail;
};

// Chooses its texts by currentSegment, whereas exportRange recognises a segment by
// stageLabelPrefix, so a request must set both or neither. exportSegments sets both and
// exportVideo neither; with just one of them, segment labels would be mixed with whole-export
// texts.
RangeTexts rangeTexts(const RangeExportRequest& request, VideoExportFormat format)
{
    RangeTexts t;
    if (!request.currentSegment) {
        t.preparePhase = QStringLiteral("Preparing frames");
        t.prepareDetail = QStringLiteral("Building compositor instructions for this export.");
        t.renderPhase = QStringLiteral("Rendering frames");
        t.renderDetail =
            QStringLiteral("Compositing video, camera, cursor, annotations, and audio.");
        t.mixPhase = QStringLiteral("Mixing final audio");
        t.mixDetail =
            QStringLiteral("Mixing all export audio into one web-compatible MP4 audio track.");
        t.mixedPhase = QStringLiteral("Mixed final audio");
        t.mixedDetail = QStringLiteral("The final MP4 will use one continuous audio track.");
        t.encodePhase = QStringLiteral("Encoding final MP4");
        t.encodeDetail =
            QStringLiteral("Transcoding the rendered movie into the final MP4 container.");
        return t;
    }
    const int n = *request.currentSegment;
    // Without a total the segment counts as the last one, so segment 3 reads "3 of 3".
    const int m = request.totalSegments.value_or(n);
    // The verb text must end in a space because the number follows it directly: "Rendering segment
    // " with 2 and 5 becomes "Rendering segment 2 of 5".
    auto phase = [&](const char* verb) {
        return QStringLiteral("%1%2 of %3").arg(verb).arg(n).arg(m);
    };
    const QString writeDetail = QStringLiteral("Writing %1 in %2.")
                                    .arg(QFileInfo(request.outputPath).fileName(), kTempFolderText);
    t.preparePhase = phase("Preparing segment ");
    t.prepareDetail = QStringLiteral(
        "Building only this segment's compositor instructions to keep memory bounded.");
    t.renderPhase = phase("Rendering segment ");
    // With an intermediate movie the segment file is not written until the encode stage, so the
    // render text speaks of saving it later. Without one the render stage writes the file itself,
    // and the writing text already fits here.
    t.renderDetail = exportProfile(format).rendersThroughIntermediate
                         ? QStringLiteral("Compositing this segment before saving it to %1.")
                               .arg(kTempFolderText)
                         : writeDetail;
    t.mixPhase = phase("Mixing audio segment ");
    t.mixDetail =
        QStringLiteral("Preparing one continuous audio track for this temporary segment.");
    t.mixedPhase = phase("Mixed audio segment ");
    t.mixedDetail = QStringLiteral("This segment will use one continuous audio track.");
    t.encodePhase = phase("Encoding segment ");
    t.encodeDetail = writeDetail;
    return t;
}

// The slice of the progress bar that one stage owns, with the texts and segment numbers shown
// along with it. All attempts of a ladder share one span, so a fallback preset starts again from
// its lower end.
struct StageSpan {
    double start = 0;
    double end = 0;
    QString phase;
    QString detail;
    std::optional<int> currentSegment;
    std::optional<int> totalSegments;

    // These two put the ends in order, so a stage's first report is never above its last, even for
    // a span given backwards.
    double lower() const { return std::min(start, end); }
    double upper() const { return std::max(start, end); }
    // Leaves the completed frame count, the second field, empty. Reports that know the count build
    // their update themselves, as readerWriterPass does.
    EditorExportProgressUpdate update(double progress) const
    {
        return {progress, std::nullopt, phase, detail, currentSegment, totalSegments, std::nullopt};
    }
};

// Returns the candidates that fit the source. The wider list built first serves only the count in
// the log and has no effect on the result. The result may be empty; both ladders turn that into
// error 23 before their loop.
QStringList orderedCompatiblePresets(VideoExportRun& run, const QString& label,
                                     const QStringList& candidates, ExportStageSource source)
{
    const QStringList all =
        compatiblePresets(basePresetList(EditorExportQuality::high, EditorExportSoundQuality::off) +
                              QStringList{exportpreset::passthrough},
                          source);
    run.log(QStringLiteral("%1: Compatible presets count=%2").arg(label).arg(all.size()));
    QStringList kept = compatiblePresets(candidates, source);
    run.log(QStringLiteral("%1: Candidate presets=%2").arg(label, kept.join(QLatin1Char(','))));
    return kept;
}

// Turns an attempt's failure into the error shown to the user: a failed creation becomes 21 with
// the preset's name, a cancel becomes 8, and the other kinds keep their media error. A failed
// stream copy arrives here as finish and so keeps its own error too.
FeatureError attemptError(const QString& label, const QString& preset,
                          const StageAttemptFailure& failure)
{
    using Kind = StageAttemptFailure::Kind;
    switch (failure.kind) {
    case Kind::create:
        return exportError(
            21,
            QStringLiteral("%1: Unable to create the encoder with preset %2.").arg(label, preset));
    case Kind::cancelled: return cancelledExportError();
    default: return mediaFeatureError(failure.error);
    }
}

// One profile attempt of a stage with the log lines and progress posts around it.
template <typename Attempt>
std::expected<void, FeatureError>
runPresetAttempt(VideoExportRun& run, const QString& label, const QString& preset,
                 ContainerFormat outputType, const QString& timeRange, const StageSpan& span,
                 Attempt&& attempt)
{
    // Collected for the log line alone. The list names every container that carries video and does
    // not depend on the preset.
    QStringList videoTypes;
    for (const ContainerProfile& profile : containerProfiles())
        if (profile.carriesVideo)
            videoTypes << profile.mimeType;
    run.log(QStringLiteral("%1: Preset %2 supports [%3]")
                .arg(label, preset, videoTypes.join(QLatin1Char(','))));
    run.log(QStringLiteral("%1: Starting encoder preset=%2 outputType=%3 timeRange=%4")
                .arg(label, preset, fileTypeIdentifier(outputType), timeRange));
    // Posted before the attempt starts, so the bar returns to the start of the stage when a
    // fallback preset takes over from a failed one.
    run.report(span.update(span.lower()));
    auto done = attempt();
    // Decided by the label text: "Stage 1" and "Segment 2 Stage 1" get the telemetry line,
    // "Segment 1 Stage 2" and "Merge segments" do not. Renaming the labels in exportRange would
    // drop these lines without an error.
    const bool telemetry = label.contains(QLatin1String("Stage 1"));
    if (done) {
        run.report(span.update(span.upper()));
        run.log(QStringLiteral("%1: Encoder completed successfully").arg(label));
        if (telemetry)
            run.log(QStringLiteral("Compositor telemetry summary: ") + run.telemetrySummary());
        return {};
    }
    const FeatureError error = attemptError(label, preset, done.error());
    run.log(QStringLiteral("%1: Encoder failed status=%2 details=%3")
                .arg(label,
                     done.error().kind == StageAttemptFailure::Kind::cancelled
                         ? QStringLiteral("cancelled")
                         : QStringLiteral("failed"),
                     detailedExportErrorDescription(error)));
    if (telemetry)
        run.log(QStringLiteral("Compositor telemetry summary: ") + run.telemetrySummary());
    return std::unexpected(error);
}

// The reader/writer pass: the same render loop with its own exact settings and codes.
std::expected<void, FeatureError> readerWriterPass(const VideoExportContext& context,
                                                   VideoExportRun& run, const RenderStageJob& job,
                                                   const StageSpan& span)
{
    auto coded = [&](int code, const char* text) {
        return exportError(code, job.label + QLatin1String(text));
    };
    // Clears what the last failed preset left at this path. The ladder itself removes the file
    // only before a preset attempt or after a cancel.
    QFile::remove(job.outputPath);
    if (context.composition.mainSegments.empty())
        return std::unexpected(coded(28, ": Reader/writer export found no video tracks."));
    const VideoEncoderSettings video =
        readerWriterVideoSettings(QSizeF(context.planning.frames.settings.stageSize),
                                  context.settings.fps, context.settings.quality);
    std::optional<AudioEncoderSettings> audio;
    if (job.withSound)
        audio = readerWriterAudioSettings(context.settings.soundQuality);
    // The callback stays installed just for the length of the attempt and passes a cancel on to
    // the run. It is cleared before the result is looked at, so that success and failure both
    // leave nothing installed.
    const ExportCancellation::Token token =
        run.activeCancellation().install([&run] { run.cancel(); });
    auto done = renderStageAttempt(context, run, job, video, audio, kReaderWriter);
    run.activeCancellation().clear(token);
    if (done) {
        // Fills in the frame count, which StageSpan::update leaves out. It counts over the whole
        // export, not the range: a segment with offset 900 and 300 frames reports 1200, capped at
        // the run's total.
        run.report({span.upper(),
                    int(std::min(job.frameOffset + job.frameCount, run.totalFrames())), span.phase,
                    span.detail, span.currentSegment, span.totalSegments, std::nullopt});
        return {};
    }
    // This is the last resort of the render ladder, so nothing later would clear away a
    // half-written file.
    QFile::remove(job.outputPath);
    using Kind = StageAttemptFailure::Kind;
    // Each listed kind has its own code and any other falls out of the switch to 42. The cancel
    // code 38 goes no further than renderStageLadder when the run itself is cancelled, since the
    // ladder then answers with code 8.
    switch (done.error().kind) {
    case Kind::create:
        return std::unexpected(coded(31, ": Reader/writer export could not add video input."));
    case Kind::videoAppend:
        return std::unexpected(coded(35, ": Reader/writer export could not append a video frame."));
    case Kind::audioAppend:
        return std::unexpected(coded(36, ": Reader/writer export could not append audio."));
    case Kind::read:
        return std::unexpected(coded(37, ": Reader/writer export failed while reading media."));
    case Kind::cancelled:
        return std::unexpected(
            coded(38, ": Reader/writer export was cancelled while reading media."));
    case Kind::finish:
        return std::unexpected(coded(40, ": Reader/writer export did not finish writing."));
    }
    return std::unexpected(coded(42, ": Reader/writer export ended unexpectedly."));
}

// The render stage's ladder: every usable profile in turn, then the reader/writer pass. A
// cancelled attempt ends the stage at once.
std::expected<void, FeatureError> renderStageLadder(const VideoExportContext& context,
                                                    VideoExportRun& run, const RenderStageJob& job,
                                                    const QStringList& candidates,
                                                    const StageSpan& span)
{
    const QStringList presets =
        orderedCompatiblePresets(run, job.label, candidates, ExportStageSource::composedFrames);
    if (presets.isEmpty())
        return std::unexpected(exportError(
            23, job.label + QStringLiteral(": No compatible presets available for asset.")));
    const QSizeF renderSize(context.planning.frames.settings.stageSize);
    // The sound settings come from the sound quality and not from the preset, so each preset
    // attempt and the reader/writer pass ask for the same kind of track. They stay empty when the
    // job carries no sound.
    std::optional<AudioEncoderSettings> audio;
    if (job.withSound)
        audio = readerWriterAudioSettings(context.settings.soundQuality);
    for (qsizetype i = 0; i < presets.size(); ++i) {
        const QString& preset = presets[i];
        if (run.isCancelled())
            return std::unexpected(cancelledExportError());
        QFile::remove(job.outputPath);
        // Dereferenced below without a check, so a preset that passes the composedFrames filter
        // must be one that presetVideoSettings has settings for.
        const auto video = presetVideoSettings(preset, renderSize, context.settings.fps);
        const ExportCancellation::Token token =
            run.activeCancellation().install([&run] { run.cancel(); });
        auto done = runPresetAttempt(
            run, job.label, preset, job.container, formatExportTimeRange(job.range), span,
            [&] { return renderStageAttempt(context, run, job, *video, audio, preset); });
        run.activeCancellation().clear(token);
        if (done) {
            if (i > 0)
                run.log(QStringLiteral("%1: Export succeeded with fallback preset %2")
                            .arg(job.label, preset));
            return {};
        }
        // Asks the run and not the error: an attempt that fails once the run is cancelled counts
        // as cancelled, whatever kind of failure it gave, and no further preset is started.
        if (run.isCancelled()) {
            QFile::remove(job.outputPath);
            return std::unexpected(cancelledExportError());
        }
        run.log(QStringLiteral("%1: Preset %2 failed -> %3")
                    .arg(job.label, preset, detailedExportErrorDescription(done.error())));
    }
    run.log(job.label + QStringLiteral(": Encoder presets exhausted; retrying with reader/writer "
                                       "compositor pipeline."));
    auto done = readerWriterPass(context, run, job, span);
    if (done) {
        run.log(job.label + QStringLiteral(": Reader/writer compositor export completed "
                                           "successfully"));
        return {};
    }
    run.log(job.label + QStringLiteral(": Reader/writer compositor export failed -> ") +
            detailedExportErrorDescription(done.error()));
    if (run.isCancelled())
        return std::unexpected(cancelledExportError());
    return std::unexpected(done.error());
}

// The encode stage of a format that renders through an intermediate movie: a stream copy
// first, then the encoding profiles.
std::expected<void, FeatureError>
encodeStageLadder(const VideoExportContext& context, VideoExportRun& run, const QString& label,
                  const QString& moviePath, const std::optional<QString>& audioPath,
                  const QString& outputPath, const StageSpan& span,
                  std::optional<QStringList> presetCandidates = std::nullopt)
{
    const ContainerFormat container = exportProfile(context.settings.format).container();
    // exportRange leaves the list out and gets the Stage 2 candidates for the container;
    // mergeExportedSegments passes its own list, with the stream copy in front.
    const QStringList candidates = presetCandidates.value_or(
        stagePresetCandidates(QStringLiteral("Stage 2"), container, context.settings.format,
                              context.settings.fps, context.basePresets));
    const QStringList presets =
        orderedCompatiblePresets(run, label, candidates, ExportStageSource::renderedMovie);
    if (presets.isEmpty())
        return std::unexpected(exportError(
            23, label + QStringLiteral(": No compatible presets available for asset.")));
    std::optional<FeatureError> last;
    for (qsizetype i = 0; i < presets.size(); ++i) {
        const QString& preset = presets[i];
        if (run.isCancelled())
            return std::unexpected(cancelledExportError());
        // Each attempt starts with no file at the output path. A file from an earlier export is
        // therefore gone from the first attempt on, not only once this export succeeds.
        QFile::remove(outputPath);
        auto done = runPresetAttempt(
            run, label, preset, container, QStringLiteral("full"), span,
            [&]() -> std::expected<void, StageAttemptFailure> {
                // The copy must be handled before presetVideoSettings, since it encodes nothing. A
                // hook, when set, replaces both remux calls. Otherwise the audio path decides:
                // with one, picture and mixed sound are joined; without one, the movie alone goes
                // into the new container.
                if (preset == exportpreset::passthrough) {
                    auto copied =
                        context.hooks.copyStreams
                            ? context.hooks.copyStreams(moviePath, audioPath, outputPath, container)
                        : audioPath ? remuxStreams(moviePath, *audioPath, outputPath, container)
                                    : remuxStreams(moviePath, outputPath, container);
                    // Reported as finish, a kind that attemptError passes through with its media
                    // error, and the ladder then moves on to the next preset.
                    if (!copied)
                        return std::unexpected(
                            StageAttemptFailure{StageAttemptFailure::Kind::finish, copied.error()});
                    return {};
                }
                const auto video =
                    presetVideoSettings(preset, QSizeF(context.planning.frames.settings.stageSize),
                                        context.settings.fps);
                return transcodeStageAttempt(context, run, label, moviePath, audioPath, outputPath,
                                             container, *video, preset);
            });
        if (done) {
            if (i > 0)
                run.log(QStringLiteral("%1: Export succeeded with fallback preset %2")
                            .arg(label, preset));
            return {};
        }
        // Comes before the cancel check, so a cancelled and a failed attempt both leave no partial
        // output.
        QFile::remove(outputPath);
        if (run.isCancelled())
            return std::unexpected(cancelledExportError());
        run.log(QStringLiteral("%1: Preset %2 failed -> %3")
                    .arg(label, preset, detailedExportErrorDescription(done.error())));
        last = done.error();
    }
    // An error is always stored by now: the list is not empty, and each round of the loop either
    // returns or sets it.
    return std::unexpected(*last);
}

// Counts only tracks that hold segments: the main track at most once, plus each filled overlay. An
// empty main track with two filled overlays gives 2. Zero means there is nothing to mix, and both
// the mix ahead and exportMixedAudioRange rely on that.
int audioTrackCount(const ExportComposition& composition)
{
    int count = composition.mainAudio && !composition.mainAudio->segments.empty() ? 1 : 0;
    for (const ExportAudioTrack& track : composition.overlayAudio)
        count += track.segments.empty() ? 0 : 1;
    return count;
}

} // namespace

// Cuts a range's share of the bar at three points: planning ends at a, rendering at b, the audio
// mix at c, and encoding runs on to p1. For 0 to 1 this gives a = 0.08, b = 0.08 + 0.92 * 0.94 =
// 0.9448 and c = 0.9448 + 0.0552 * 0.18, about 0.9547.
RangeProgressSpans rangeProgressSpans(double p0, double p1)
{
    RangeProgressSpans spans;
    spans.a = std::min(p0 + (p1 - p0) * 0.08, p1);
    // The MP4 render stage encodes every frame; the sound is mixed while it runs and stage 2
    // copies both streams into the final file (a new encode only where the copy fails), so
    // the frames take nearly all the time and the bar follows the frame count.
    spans.b = spans.a + (p1 - spans.a) * 0.94;
    spans.c = spans.b + (p1 - spans.b) * 0.18;
    return spans;
}

// The index of the frame in which the range starts, rounded down: at 30 fps a start of 2.5 s gives
// 75 and 1.99 s gives 59. A negative start counts as 0.
int64_t rangeFrameOffset(const ExportTimeRange& range, const ExportFrameRate& rate)
{
    const double fps = rate.framesPerSecond();
    return std::max<int64_t>(0, int64_t(std::floor(std::max(range.start.seconds(), 0.0) * fps)));
}

// Rounds up, so a partly filled last frame is still rendered: at 30 fps 2.5 s gives 75 frames and
// 2.51 s gives 76. The small subtraction keeps a product just above 75 from becoming 76. An empty
// range counts as 0.001 s and still gives one frame.
int64_t rangeFrameCount(const ExportTimeRange& range, const ExportFrameRate& rate)
{
    // A hair below whole frames counts as the whole frame (times are stored in 1/600 s).
    const double frames = std::max(range.duration.seconds(), 0.001) * rate.framesPerSecond();
    return std::max<int64_t>(1, int64_t(std::ceil(frames - 1e-6)));
}

// Has three outcomes: the path of the written file, an empty optional when sound is off or no
// track has segments, and an error. Callers must tell the empty result from a failure, since it
// means that the export goes on without sound.
std::expected<std::optional<QString>, FeatureError> exportMixedAudioRange(
    const VideoExportContext& context, VideoExportRun& run, const ExportTimeRange& range,
    const QString& path, double progressStart, double progressEnd, const MixedAudioTexts& texts,
    std::optional<int> currentSegment, std::optional<int> totalSegments, AudioMixAhead* ahead)
{
    if (context.settings.soundQuality == EditorExportSoundQuality::off)
        return std::nullopt;
    const int tracks = audioTrackCount(context.composition);
    if (tracks == 0) {
        run.log(texts.phase + QStringLiteral(": no audio tracks were available to mix"));
        return std::nullopt;
    }
    // A mix ahead may already be writing to this very path, so removing the file here would take
    // away its output. Only a mix started below begins by clearing the path.
    if (!ahead)
        QFile::remove(path);
    run.log(QStringLiteral("%1: mixing %2 composition audio track%3 range=%4 into one output "
                           "audio track")
                .arg(texts.phase)
                .arg(tracks)
                .arg(tracks == 1 ? QString() : QStringLiteral("s"))
                .arg(formatExportTimeRange(range)));
    const double lo = std::min(progressStart, progressEnd);
    const double hi = std::max(progressStart, progressEnd);
    auto update = [&](double progress, const QString& phase, const QString& detail) {
        return EditorExportProgressUpdate{progress,       std::nullopt,  phase,       detail,
                                          currentSegment, totalSegments, std::nullopt};
    };
    run.report(update(lo, texts.phase, texts.detail));
    const ExportCancellation::Token token =
        run.activeCancellation().install([&run] { run.cancel(); });
    // Either collects the result of the mix that exportRange started before rendering, or mixes
    // here and blocks until done. Only the second way posts progress in between: halfway from 0.91
    // to 0.92 it reports 0.915.
    auto written = [&] {
        if (ahead)
            return ahead->take();
        const AudioMixer mixer(
            audioMixPlanForRange(audioMixPlan(context.composition), range.start, range.duration));
        return mixer.writeM4A(path, readerWriterAudioSettings(context.settings.soundQuality),
                              run.stopToken(), [&](double fraction) {
                                  run.report(
                                      update(lo + (hi - lo) * fraction, texts.phase, texts.detail));
                              });
    }();
    run.activeCancellation().clear(token);
    if (!written) {
        // A failed mix leaves no file behind. The callers get 52 for a cancel and 53 for anything
        // else; the mixer's own error is not passed on.
        QFile::remove(path);
        if (written.error().code == MediaErrorCode::cancelled)
            return std::unexpected(exportError(52, QStringLiteral("Audio mix was cancelled.")));
        return std::unexpected(
            exportError(53, QStringLiteral("Audio mix did not finish writing.")));
    }
    run.report(update(hi, texts.completionPhase, texts.completionDetail));
    run.log(texts.completionPhase + QStringLiteral(": ") + path);
    return path;
}

// The steps depend on each other in this order: plan, set up the run's render stage, start the mix
// ahead, render, collect the mix, encode. A format without an intermediate movie returns straight
// after rendering, because its output then already holds picture and sound.
std::expected<void, FeatureError> exportRange(const VideoExportContext& context,
                                              VideoExportRun& run,
                                              const RangeExportRequest& request)
{
    // The prefix alone marks a segment here. It goes in front of the stage labels, decides where
    // the mixed sound is stored and turns off the diagnostics of the intermediate movie.
    const bool segment = !request.stageLabelPrefix.isEmpty();
    const QString stage1 =
        segment ? request.stageLabelPrefix + QStringLiteral(" Stage 1") : QStringLiteral("Stage 1");
    const QString stage2 =
        segment ? request.stageLabelPrefix + QStringLiteral(" Stage 2") : QStringLiteral("Stage 2");
    const int fps = context.settings.fps;
    const int64_t frameCount = rangeFrameCount(request.range, context.planning.rate);
    const int64_t frameOffset = rangeFrameOffset(request.range, context.planning.rate);
    const double p0 = request.progressStart;
    const double p1 = request.progressEnd;
    const RangeProgressSpans spans = rangeProgressSpans(p0, p1);
    // Composited into an intermediate movie first, then encoded with the mixed sound (MP4);
    // otherwise written straight into the output with its sound (MOV).
    const bool mp4 = exportProfile(context.settings.format).rendersThroughIntermediate;
    const RangeTexts texts = rangeTexts(request, context.settings.format);

    if (run.isCancelled())
        return std::unexpected(cancelledExportError());
    const ExportPlanningReporter reporter{
        [&run](const EditorExportProgressUpdate& u) { run.report(u); },
        [&run](const QString& line) { run.log(line); }};
    auto plan =
        planExportInstructions(context.planning, context.composition,
                               {request.range, p0, spans.a, texts.preparePhase, texts.prepareDetail,
                                request.currentSegment, request.totalSegments},
                               context.pictures, reporter);
    if (!plan)
        return std::unexpected(plan.error());

    // Held outside the if block because the encode stage reads the movie at the very end of this
    // method; a guard inside the block would remove it before it was rendered.
    std::optional<TemporaryFileGuard> intermediate;
    if (mp4)
        intermediate.emplace(
            temporaryExportPath(QStringLiteral("intermediate"),
                                containerProfile(kIntermediateContainer).extension));

    const QSize renderSize = context.planning.frames.settings.stageSize;
    // Without an encode stage, rendering owns the bar up to the end of the range.
    const double renderEnd = mp4 ? spans.b : p1;
    // Gives the run the same slice of the bar as renderSpan below. Both must use spans.a and
    // renderEnd, or the reports by frame and the reports by stage would disagree.
    run.configureRenderStage({frameCount, frameOffset, spans.a, renderEnd, texts.renderPhase,
                              texts.renderDetail, request.currentSegment, request.totalSegments},
                             renderSize.width(), renderSize.height());

    // An MP4's sound is mixed while its picture renders; stage 2 joins the two.
    std::optional<TemporaryFileGuard> temporaryAudio;
    QString audioPath;
    // Declared after the guard and therefore destroyed before it: on an early return the mix
    // object ends first, and only then does the guard remove the file it writes to.
    std::optional<AudioMixAhead> audioAhead;
    if (mp4 && context.settings.soundQuality != EditorExportSoundQuality::off) {
        // A segment's sound lies beside the segment file under the same base name, so part1.mp4
        // gets part1.m4a, and no guard removes it here. The sound of a whole export is a temp file
        // that goes when this method returns.
        if (segment) {
            const QFileInfo info(request.outputPath);
            audioPath = info.dir().filePath(info.completeBaseName() + QStringLiteral(".m4a"));
        } else {
            temporaryAudio.emplace(
                temporaryExportPath(QStringLiteral("audio"), QStringLiteral("m4a")));
            audioPath = temporaryAudio->path();
        }
        // Created only when there is something to mix. With no tracks, exportMixedAudioRange
        // returns before it looks at the pointer, so passing null then does not start a second
        // mix.
        if (audioTrackCount(context.composition) > 0)
            audioAhead.emplace(audioMixPlanForRange(audioMixPlan(context.composition),
                                                    request.range.start, request.range.duration),
                               audioPath, readerWriterAudioSettings(context.settings.soundQuality),
                               run.stopToken());
    }

    RenderStageJob job;
    job.label = stage1;
    job.outputPath = mp4 ? intermediate->path() : request.outputPath;
    job.container = mp4 ? kIntermediateContainer : exportProfile(context.settings.format).container();
    job.range = request.range;
    job.frameOffset = frameOffset;
    job.frameCount = frameCount;
    // An intermediate movie carries the picture alone; its sound joins it in the encode stage. A
    // directly written output takes its sound in this stage, provided that sound is on and the
    // composition has any.
    job.withSound = !mp4 && context.settings.soundQuality != EditorExportSoundQuality::off &&
                    context.composition.hasAudio();
    // Moves the plan out, so it must not be read after this line.
    job.instructions = std::make_shared<const ExportInstructionPlan>(std::move(*plan));
    const QStringList candidates =
        mp4 ? stagePresetCandidates(QStringLiteral("Stage 1"), kIntermediateContainer,
                                    context.settings.format, fps, context.basePresets)
            : context.basePresets;
    const StageSpan renderSpan{spans.a,
                               renderEnd,
                               texts.renderPhase,
                               texts.renderDetail,
                               request.currentSegment,
                               request.totalSegments};
    // On failure only a directly written output has to be removed. An intermediate movie goes with
    // its guard, and the real output path has not been touched yet.
    if (auto rendered = renderStageLadder(context, run, job, candidates, renderSpan); !rendered) {
        if (!mp4)
            QFile::remove(request.outputPath);
        return std::unexpected(rendered.error());
    }
    // Gives up this method's hold on the instruction plan, which neither the mix nor the encode
    // stage uses, so it need not stay in memory through them.
    job.instructions.reset();
    if (!mp4)
        return {};

    // Only for the log: when the diagnostics cannot be read, the line is left out and the export
    // goes on.
    if (!segment) {
        if (auto diagnostics = exportedVideoDiagnostics(intermediate->path()))
            run.log(stageOneDiagnosticsLine(*diagnostics));
    }

    std::optional<QString> mixedAudio;
    // Encoding continues from where the bar stands: at b when nothing was mixed, at c after a mix.
    double stage2Start = spans.b;
    if (context.settings.soundQuality != EditorExportSoundQuality::off) {
        auto mixed = exportMixedAudioRange(
            context, run, request.range, audioPath, spans.b, spans.c,
            {texts.mixPhase, texts.mixDetail, texts.mixedPhase, texts.mixedDetail},
            request.currentSegment, request.totalSegments, audioAhead ? &*audioAhead : nullptr);
        if (!mixed)
            return std::unexpected(mixed.error());
        if (*mixed) {
            stage2Start = spans.c;
            auto movie = MediaProbe::probe(intermediate->path());
            if (!movie || !movie->hasVideo)
                return std::unexpected(exportError(
                    56, stage2 + QStringLiteral(": unable to prepare rendered video for "
                                                "mixed-audio encoding.")));
            auto sound = MediaProbe::probe(**mixed);
            if (sound && sound->hasAudio) {
                // The shorter of the two lengths, so 10.02 s of sound with 10.00 s of picture
                // gives 10.00 s. It is used as a test for more than zero and in the log; nothing
                // is trimmed here.
                const double inserted = std::min(sound->durationSeconds, movie->durationSeconds);
                if (inserted > 0) {
                    mixedAudio = *mixed;
                    run.log(QStringLiteral("%1: using one mixed audio track duration=%2 for %3")
                                .arg(stage2, secondsText(inserted),
                                     QFileInfo(request.outputPath).fileName()));
                }
            }
        }
    }
    if (run.isCancelled())
        return std::unexpected(cancelledExportError());
    const StageSpan encodeSpan{
        stage2Start,          p1, texts.encodePhase, texts.encodeDetail, request.currentSegment,
        request.totalSegments};
    return encodeStageLadder(context, run, stage2, intermediate->path(), mixedAudio,
                             request.outputPath, encodeSpan);
}

// Joins the pictures of the segments and mixes the sound of the whole range anew, so the track has
// no seams at segment borders. segmentPaths must be in timeline order, since the files are joined
// in the order of the list. The steps are: probe the segments, mix, join, encode.
std::expected<void, FeatureError> mergeExportedSegments(const VideoExportContext& context,
                                                        VideoExportRun& run,
                                                        const QStringList& segmentPaths,
                                                        const QString& outputPath,
                                                        const ExportTimeRange& wholeRange)
{
    const QString label = QStringLiteral("Merge segments");
    const int n = int(segmentPaths.size());
    const int m = std::max(n, 1);
    QStringList kept;
    double pictureSeconds = 0;
    for (int i = 1; i <= n; ++i) {
        run.report({0.92 + double(i - 1) / m * 0.02, std::nullopt,
                    QStringLiteral("Preparing final merge"),
                    QStringLiteral("Adding segment %1 of %2 to the final video.").arg(i).arg(m), i,
                    m, std::nullopt});
        const QString& path = segmentPaths[i - 1];
        auto info = MediaProbe::probe(path);
        if (!info)
            return std::unexpected(mediaFeatureError(info.error()));
        // Written as a negation so that NaN counts as no duration as well. Such a file is skipped
        // before the picture check and so does not raise error 44; when no file remains, error 45
        // follows.
        if (!(info->durationSeconds > 0))
            continue;
        if (!info->hasVideo)
            return std::unexpected(
                exportError(44, QStringLiteral("Unable to merge %1: no video track found.")
                                    .arg(QFileInfo(path).fileName())));
        kept << path;
        pictureSeconds += info->durationSeconds;
    }
    if (kept.isEmpty())
        return std::unexpected(
            exportError(45, QStringLiteral("No completed segments were available for final "
                                           "merge.")));

    // Lies in the folder of the first kept segment and has no guard, so it stays or goes together
    // with the files there.
    const QString audioPath =
        QFileInfo(kept.first())
            .dir()
            .filePath(segmentStem(outputPath) + QStringLiteral(" merged audio.m4a"));
    auto mixed = exportMixedAudioRange(
        context, run, wholeRange, audioPath, 0.91, 0.92,
        {QStringLiteral("Preparing final audio"),
         QStringLiteral("Mixing all export audio into one continuous track before the final "
                        "merge."),
         QStringLiteral("Prepared final audio"),
         QStringLiteral("The final merge will use one continuous mixed audio track.")},
        m, m);
    if (!mixed)
        return std::unexpected(mixed.error());
    std::optional<QString> sound;
    if (*mixed) {
        auto info = MediaProbe::probe(**mixed);
        if (info && info->hasAudio) {
            const double inserted = std::min(info->durationSeconds, pictureSeconds);
            if (inserted > 0) {
                sound = *mixed;
                run.log(QStringLiteral("Merged one mixed audio track into final segmented video "
                                       "duration=") +
                        secondsText(inserted));
            }
        }
    }
    if (run.isCancelled())
        return std::unexpected(cancelledExportError());

    // Must keep its name and live to the end of the method, because the encode ladder in the
    // return statement still reads the joined movie. The join leaves out the segments' own sound,
    // which the mixed track replaces.
    const TemporaryFileGuard joined(temporaryExportPath(
        QStringLiteral("joined"), containerProfile(kIntermediateContainer).extension));
    if (auto done = concatenateStreams(kept, joined.path(), kIntermediateContainer,
                                       ConcatenatedStreams::videoOnly);
        !done)
        return std::unexpected(mediaFeatureError(done.error()));
    const ContainerFormat container = exportProfile(context.settings.format).container();
    // The copy goes first, so a new encode is tried only after the copy has failed. The stage's
    // own list may name it again, and the duplicate is then dropped so that a failed copy is not
    // repeated.
    QStringList candidates{exportpreset::passthrough};
    candidates << stagePresetCandidates(QStringLiteral("Stage 2"), container,
                                        context.settings.format, context.settings.fps,
                                        context.basePresets);
    candidates.removeDuplicates();
    const StageSpan span{
        0.94,
        0.995,
        QStringLiteral("Merging segments"),
        QStringLiteral("Writing the final video from %1 temporary segment files.").arg(n),
        n,
        n};
    return encodeStageLadder(context, run, label, joined.path(), sound, outputPath, span,
                             candidates);
}

namespace {

// Reads the finished file back for the log only. Diagnostics that cannot be read are skipped and
// do not turn a finished export into a failure.
void logOutputDiagnostics(VideoExportRun& run, const QString& outputPath, int fps)
{
    if (auto diagnostics = exportedVideoDiagnostics(outputPath)) {
        run.log(exportDiagnosticsLine(*diagnostics, fps));
        if (const auto warning = exportCadenceWarning(*diagnostics, fps))
            run.log(*warning);
    }
}

// Settles the folder and its manifest first, then renders or reuses one segment after another,
// then merges. An error or a cancel returns before the removal at the end, so the segments
// finished so far stay on disk.
std::expected<void, FeatureError>
exportSegments(const VideoExportContext& context, VideoExportRun& run,
               const ExportTimeRange& wholeRange, const std::vector<ExportTimeRange>& ranges,
               const QString& outputPath, const SegmentedExportOptions& options)
{
    const int fps = context.settings.fps;
    const int k = int(ranges.size());
    // The same value is used to find a folder, to create one and to name each segment file. If
    // these differed, a resumed export would look for files under other names than they were
    // stored.
    const QString naming = options.namingPath.isEmpty() ? outputPath : options.namingPath;
    const bool withSound = context.settings.soundQuality != EditorExportSoundQuality::off &&
                           context.composition.hasAudio();
    // Describes what the segment files depend on; an equal manifest is what allows old files to be
    // kept. A new setting that changes picture or sound must be covered here or by snapshotHash,
    // or segments made with its old value would be taken over.
    SegmentManifest manifest;
    manifest.format = context.settings.format;
    manifest.fps = fps;
    manifest.stageSize = context.planning.frames.settings.stageSize;
    manifest.quality = context.settings.quality;
    manifest.soundQuality = context.settings.soundQuality;
    manifest.withSound = withSound;
    manifest.ranges = ranges;
    manifest.snapshotHash = options.snapshotHash;

    const QString root = options.tempRoot.isEmpty() ? segmentTempRoot() : options.tempRoot;
    // A folder named by the caller wins, then one found by name and manifest, and only then is a
    // new one created. The named folder is not compared here but in the manifest check below.
    std::optional<QString> folder = options.resumeFolder;
    if (!folder)
        folder = findResumableSegmentDirectory(root, naming, manifest);
    if (!folder) {
        auto made = temporarySegmentDirectory(naming, root, QDateTime::currentDateTime());
        if (!made)
            return std::unexpected(made.error());
        folder = *made;
    }
    // A folder holds the segments of one export only: a resumed folder of another export
    // would merge mixed files, so its manifest is rewritten and its segments rendered again.
    if (readSegmentManifest(*folder) != manifest) {
        // These files have to go, because the check for reuse below is handed only the range, the
        // frame rate and whether there is sound. A leftover made with another quality or from
        // another timeline would not differ in those.
        for (int i = 1; i <= k; ++i)
            QFile::remove(segmentOutputPath(naming, *folder, i, k, context.settings.format));
        // Written before the first segment is rendered, so a run that stops halfway already leaves
        // a folder that a later run can match.
        writeSegmentManifest(*folder, manifest);
    }
    // Called once the folder is settled and before any rendering, so the caller knows the folder
    // even when a later step fails.
    if (options.folderHandler)
        options.folderHandler(*folder);
    run.log(QStringLiteral("Long export segmentation enabled segments=%1 segmentLength=%2s "
                           "directory=%3")
                .arg(k)
                .arg(options.plan.segmentSeconds)
                .arg(*folder));
    run.report(segmentationNotice(k));

    QStringList files;
    for (int i = 1; i <= k; ++i) {
        if (run.isCancelled())
            return std::unexpected(cancelledExportError());
        const ExportTimeRange& range = ranges[size_t(i - 1)];
        // The stretch from 0.22 to 0.91 is shared evenly by count, not by length. With three
        // segments each gets 0.23: 0.22 to 0.45, 0.45 to 0.68 and 0.68 to 0.91.
        const double start = 0.22 + 0.69 * double(i - 1) / k;
        const double end = 0.22 + 0.69 * double(i) / k;
        const QString file = segmentOutputPath(naming, *folder, i, k, context.settings.format);
        const QString name = QFileInfo(file).fileName();
        // Frames done once this segment is finished, counted from the start of the export. At 30
        // fps a segment from 60 s to 120 s gives 1800 + 1800 = 3600.
        const int completed = int(std::min(rangeFrameOffset(range, context.planning.rate) +
                                               rangeFrameCount(range, context.planning.rate),
                                           run.totalFrames()));
        // A reused segment posts the same end position and frame count as a newly rendered one, so
        // the bar moves on in the same way in both branches.
        if (existingSegmentIsUsable(file, range, fps, withSound,
                                    [&run](const QString& line) { run.log(line); })) {
            run.log(QStringLiteral("Reusing existing export segment %1/%2: %3")
                        .arg(i)
                        .arg(k)
                        .arg(file));
            run.report({end, completed, QStringLiteral("Reused segment %1 of %2").arg(i).arg(k),
                        name + QStringLiteral(" was already available in ") +
                            kSegmentTempFolderText + QLatin1Char('.'),
                        i, k, name});
        } else {
            RangeExportRequest request;
            request.range = range;
            request.outputPath = file;
            // Has to be set together with currentSegment below: the prefix steers exportRange, the
            // number steers its texts.
            request.stageLabelPrefix = QStringLiteral("Segment %1").arg(i);
            request.progressStart = start;
            request.progressEnd = end;
            request.currentSegment = i;
            request.totalSegments = k;
            if (auto rendered = exportRange(context, run, request); !rendered)
                return rendered;
            run.log(QStringLiteral("Saved export segment %1/%2: %3").arg(i).arg(k).arg(file));
            run.report({end, completed, QStringLiteral("Saved segment %1 of %2").arg(i).arg(k),
                        name + QStringLiteral(" is available in ") + kSegmentTempFolderText +
                            QLatin1Char('.'),
                        i, k, name});
        }
        // Reused and new segments are added alike and in loop order, which gives the merge its
        // timeline order.
        files << file;
    }
    if (auto merged = mergeExportedSegments(context, run, files, outputPath, wholeRange); !merged)
        return merged;
    logOutputDiagnostics(run, outputPath, fps);
    // Reached only after a successful merge. A folder that cannot be removed is noted in the log
    // and the export still counts as done.
    if (QDir(*folder).exists()) {
        if (QDir(*folder).removeRecursively())
            run.log(QStringLiteral("Removed temporary export segments after successful merge: ") +
                    *folder);
        else
            run.log(QStringLiteral("Unable to remove temporary export segments after success: "
                                   "%1 error=%2")
                        .arg(*folder, QStringLiteral("The folder could not be removed.")));
    }
    return {};
}

} // namespace

std::expected<void, FeatureError>
exportVideo(const ExportPlanningSnapshot& planning, const ExportPictureServices& pictures,
            const VideoExportSettings& settings, const QString& outputPath, VideoExportRun& run,
            const VideoExportHooks& hooks, const SegmentedExportOptions& segmentation)
{
    // Declared before everything else, so it runs last on each way out, early errors included, and
    // after the context below has been destroyed.
    struct DetachRenderer {
        VideoExportRun& run;
        ~DetachRenderer() { run.detachRenderer(); }
    } detach{run};

    const ExportPlanningReporter reporter{
        [&run](const EditorExportProgressUpdate& u) { run.report(u); },
        [&run](const QString& line) { run.log(line); }};
    VideoExportContext context;
    context.planning = planning;
    // These changes go into the context's own copy of the planning, not into the caller's. They
    // must be in place before buildExportComposition reads it, so that the composition and all
    // later frame counts use the rate and sound choice of the settings.
    context.planning.rate = ExportFrameRate::perSecond(settings.fps);
    context.planning.soundEnabled = settings.soundQuality != EditorExportSoundQuality::off;
    context.planning.frames.settings.target = FrameRenderTarget::exportVideo;
    context.pictures = pictures;
    context.settings = settings;
    context.basePresets = basePresetList(settings.quality, settings.soundQuality);
    context.hooks = hooks;
    auto composition = buildExportComposition(context.planning, reporter);
    if (!composition)
        return std::unexpected(composition.error());
    context.composition = std::move(*composition);
    if (run.isCancelled())
        return std::unexpected(cancelledExportError());

    run.report({0.13, std::nullopt, QStringLiteral("Preparing layers"),
                QStringLiteral("Resolving camera overlays, backgrounds, annotations, "
                               "transitions, and cursor traces."),
                std::nullopt, std::nullopt, std::nullopt});
    ExportTimeRange range;
    range.start = MediaTime::zero();
    const ExportFrameRate& rate = context.planning.rate;
    // Brings the length onto the time grid of the frame rate. If that leaves nothing, the
    // unaligned length is kept, so a very short timeline does not turn into an empty range.
    const MediaTime aligned = alignedTime(context.composition.duration, rate.timescale());
    range.duration = aligned > MediaTime::zero() ? aligned : context.composition.duration;
    // Sets the cap for the completed frame counts reported later, so it has to come before any
    // range is exported. Rounding is the same as in rangeFrameCount, but the shortest length is
    // 0.1 s, which at 30 fps makes 3 frames.
    run.setTotalFrames(std::max<int64_t>(
        1, int64_t(std::ceil(std::max(range.duration.seconds(), 0.1) * rate.framesPerSecond() -
                             1e-6))));
    // A single range means the timeline is not split, and it is then exported below without
    // segment folder, manifest or merge.
    const auto ranges = segmentRanges(range, rate.timescale(), segmentation.plan);
    if (ranges.size() > 1)
        return exportSegments(context, run, range, ranges, outputPath, segmentation);
    const ExportProfile& profile = exportProfile(settings.format);
    const bool mp4 = profile.rendersThroughIntermediate;
    run.log(mp4 ? QStringLiteral("Using two-step MP4 export pipeline (composite MOV -> transcode "
                                 "MP4)")
                : QStringLiteral("Using single-step MOV export pipeline"));
    run.report({0.2, std::nullopt, QStringLiteral("Starting renderer"),
                QStringLiteral("The frame count will begin once the renderer starts."),
                std::nullopt, std::nullopt, std::nullopt});
    RangeExportRequest request;
    request.range = range;
    request.outputPath = outputPath;
    // The same starting point as the first segment in exportSegments, just above the 0.2 reported
    // before it.
    request.progressStart = 0.22;
    request.progressEnd = profile.renderProgressEnd;
    if (auto exported = exportRange(context, run, request); !exported)
        return exported;

    logOutputDiagnostics(run, outputPath, settings.fps);
    return {};
}

} // namespace frambolt
