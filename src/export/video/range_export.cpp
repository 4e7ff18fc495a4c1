#include "export/video/range_export.h"

#include "core/file_claim.h"
#include "export/audio/audio_only_export.h"
#include "export/reporting/export_diagnostics.h"
#include "export/reporting/export_errors.h"
#include "export/pipeline/export_stage_support.h"
#include "export/audio/mixed_audio_stage.h"
#include "export/video/render_stage.h"
#include "export/planning/segmented_export_plan.h"
#include "export/video/transcode_stage.h"
#include "media/audio_mixer.h"
#include "media/media_probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace frambolt {

namespace {

// Phase and detail texts of one range export.
struct RangeTexts {
    QString preparePhase, prepareDetail;
    QString renderPhase, renderDetail;
    QString mixPhase, mixDetail, mixedPhase, mixedDetail;
    QString encodePhase, encodeDetail;
};

RangeTexts rangeTexts(const RangeExportRequest& request, const ExportProfile& profile)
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
    const int m = request.totalSegments.value_or(n);
    auto phase = [&](const char* verb) {
        return QStringLiteral("%1%2 of %3").arg(verb).arg(n).arg(m);
    };
    const QString writeDetail =
        QStringLiteral("Writing %1 in %2.")
            .arg(QFileInfo(request.outputPath).fileName(), kSegmentTempFolderText);
    t.preparePhase = phase("Preparing segment ");
    t.prepareDetail = QStringLiteral(
        "Building only this segment's compositor instructions to keep memory bounded.");
    t.renderPhase = phase("Rendering segment ");
    t.renderDetail = profile.rendersThroughIntermediate
                         ? QStringLiteral("Compositing this segment before saving it to %1.")
                               .arg(kSegmentTempFolderText)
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

// Where a range's sound goes while its picture renders through an intermediate movie: beside a
// segment (kept with it), else a temporary file; mixed ahead when there is sound to mix.
struct RangeSound {
    std::optional<TemporaryFileGuard> temporary;
    QString path;
    std::optional<AudioMixAhead> ahead;
};

void startRangeSound(RangeSound& sound, const VideoExportContext& context,
                     const RangeExportRequest& request, VideoExportRun& run)
{
    if (!request.stageLabelPrefix.isEmpty()) {
        const QFileInfo info(request.outputPath);
        sound.path = info.dir().filePath(info.completeBaseName() + QStringLiteral(".m4a"));
    } else {
        sound.temporary.emplace(
            temporaryExportPath(QStringLiteral("audio"), QStringLiteral("m4a")));
        sound.path = sound.temporary->path();
    }
    if (audioTrackCount(context.composition) > 0)
        sound.ahead.emplace(audioMixPlanForRange(audioMixPlan(context.composition),
                                                 request.range.start, request.range.duration),
                            sound.path, readerWriterAudioSettings(context.job.soundQuality()),
                            run.stopToken());
}

// The mixed sound the final stage joins with the rendered movie, when it holds anything.
std::expected<std::optional<QString>, FeatureError>
joinableSound(const QString& label, const QString& moviePath, const QString& mixedPath,
              const QString& outputPath, VideoExportRun& run)
{
    auto movie = MediaProbe::probe(moviePath);
    if (!movie || !movie->hasVideo)
        return std::unexpected(exportError(
            56, label + QStringLiteral(": unable to prepare rendered video for mixed-audio "
                                       "encoding.")));
    auto sound = MediaProbe::probe(mixedPath);
    if (!sound || !sound->hasAudio)
        return std::nullopt;
    const double inserted = std::min(sound->durationSeconds, movie->durationSeconds);
    if (!(inserted > 0))
        return std::nullopt;
    run.log(QStringLiteral("%1: using one mixed audio track duration=%2 for %3")
                .arg(label, secondsText(inserted), QFileInfo(outputPath).fileName()));
    return mixedPath;
}

} // namespace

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

int64_t rangeFrameOffset(const ExportTimeRange& range, const ExportFrameRate& rate)
{
    const double framesPerSecond = rate.framesPerSecond();
    return std::max<int64_t>(
        0, int64_t(std::floor(std::max(range.start.seconds(), 0.0) * framesPerSecond)));
}

int64_t rangeFrameCount(const ExportTimeRange& range, const ExportFrameRate& rate)
{
    // A hair below whole frames counts as the whole frame (times are stored in 1/600 s).
    const double frames = std::max(range.duration.seconds(), 0.001) * rate.framesPerSecond();
    return std::max<int64_t>(1, int64_t(std::ceil(frames - 1e-6)));
}

std::expected<void, FeatureError> exportRange(const VideoExportContext& context,
                                              VideoExportRun& run,
                                              const RangeExportRequest& request)
{
    const VideoExportJob& job = context.job;
    const bool segment = !request.stageLabelPrefix.isEmpty();
    const QString prefix = segment ? request.stageLabelPrefix + QLatin1Char(' ') : QString();
    const QString stage1 = prefix + QStringLiteral("Stage 1");
    const QString stage2 = prefix + QStringLiteral("Stage 2");
    const int64_t frameCount = rangeFrameCount(request.range, job.rate());
    const int64_t frameOffset = rangeFrameOffset(request.range, job.rate());
    const double p0 = request.progressStart;
    const double p1 = request.progressEnd;
    const RangeProgressSpans spans = rangeProgressSpans(p0, p1);
    // Composited into an intermediate movie first, then encoded with the mixed sound (MP4);
    // otherwise written straight into the output with its sound (MOV).
    const bool intermediate = job.profile().rendersThroughIntermediate;
    const RangeTexts texts = rangeTexts(request, job.profile());

    // 1. The range's compositor instructions.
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

    // 2. The render stage, into the output or an intermediate movie; an intermediate format's
    // sound is mixed meanwhile.
    std::optional<TemporaryFileGuard> movie;
    if (intermediate)
        movie.emplace(temporaryExportPath(QStringLiteral("intermediate"),
                                          containerProfile(kIntermediateContainer).extension));
    const double renderEnd = intermediate ? spans.b : p1;
    run.configureRenderStage({frameCount, frameOffset, spans.a, renderEnd, texts.renderPhase,
                              texts.renderDetail, request.currentSegment, request.totalSegments},
                             job.size().width(), job.size().height());
    RangeSound sound;
    if (intermediate && job.soundEnabled())
        startRangeSound(sound, context, request, run);

    RenderStageJob render;
    render.label = stage1;
    render.outputPath = intermediate ? movie->path() : request.outputPath;
    render.container = intermediate ? kIntermediateContainer : job.container();
    render.range = request.range;
    render.frameOffset = frameOffset;
    render.frameCount = frameCount;
    render.withSound = !intermediate && job.soundEnabled() && context.composition.hasAudio();
    render.instructions = std::make_shared<const ExportInstructionPlan>(std::move(*plan));
    const QStringList candidates =
        intermediate ? stagePresetCandidates(QStringLiteral("Stage 1"), kIntermediateContainer,
                                             job.format(), job.rate(), context.basePresets)
                     : context.basePresets;
    const StageSpan renderSpan{spans.a,
                               renderEnd,
                               texts.renderPhase,
                               texts.renderDetail,
                               request.currentSegment,
                               request.totalSegments};
    if (auto rendered = renderStage(context, run, render, candidates, renderSpan); !rendered) {
        if (!intermediate)
            discardWorkFile(request.outputPath);
        return std::unexpected(rendered.error());
    }
    render.instructions.reset();
    if (!intermediate)
        return {};

    if (!segment) {
        if (auto diagnostics = exportedVideoDiagnostics(movie->path()))
            run.log(stageOneDiagnosticsLine(*diagnostics));
    }

    // 3. The sound stage: the mix started above, waited for.
    std::optional<QString> mixedAudio;
    double stage2Start = spans.b;
    if (job.soundEnabled()) {
        auto mixed = exportMixedAudioRange(
            context, run, request.range, sound.path, spans.b, spans.c,
            {texts.mixPhase, texts.mixDetail, texts.mixedPhase, texts.mixedDetail},
            request.currentSegment, request.totalSegments, sound.ahead ? &*sound.ahead : nullptr);
        if (!mixed)
            return std::unexpected(mixed.error());
        if (*mixed) {
            stage2Start = spans.c;
            auto joinable = joinableSound(stage2, movie->path(), **mixed, request.outputPath, run);
            if (!joinable)
                return std::unexpected(joinable.error());
            mixedAudio = *joinable;
        }
    }
    if (run.isCancelled())
        return std::unexpected(cancelledExportError());

    // 4. The transcode stage: picture and sound into the output's container.
    const StageSpan encodeSpan{
        stage2Start,          p1, texts.encodePhase, texts.encodeDetail, request.currentSegment,
        request.totalSegments};
    return transcodeStage(context, run, stage2, movie->path(), mixedAudio, request.outputPath,
                          encodeSpan, transcodeStageCandidates(context));
}

} // namespace frambolt
