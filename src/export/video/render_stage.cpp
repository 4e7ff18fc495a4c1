#include "export/video/render_stage.h"

#include "core/file_claim.h"
#include "export/audio/audio_only_export.h"
#include "export/reporting/export_error_description.h"
#include "export/reporting/export_errors.h"
#include "export/rendering/export_render_loop.h"
#include "media/audio_mixer.h"

#include <QFile>

#include <vector>

namespace frambolt {

namespace {

const QString kReaderWriter = QStringLiteral("ReaderWriter");

std::expected<std::unique_ptr<Encoder>, MediaError>
createRenderEncoder(const VideoExportContext& context, const EncoderSettings& settings,
                    const QString& label, const QString& preset)
{
    if (context.hooks.createEncoder)
        return context.hooks.createEncoder(settings, label, preset);
    return Encoder::create(settings);
}

StageAttemptFailure cancelledRenderAttempt()
{
    return {StageAttemptFailure::Kind::cancelled,
            MediaError{MediaErrorCode::cancelled, QStringLiteral("The export was cancelled.")}};
}

// One attempt: the stage's frames through the render loop into a new encoder with `video` (and
// the mixed sound as `audio` when the stage asks for it). The output is gone after a failure.
std::expected<void, StageAttemptFailure>
renderAttempt(const VideoExportContext& context, VideoExportRun& run, const RenderStageJob& stage,
              const VideoEncoderSettings& video, const std::optional<AudioEncoderSettings>& audio,
              const QString& preset)
{
    if (run.isCancelled())
        return std::unexpected(cancelledRenderAttempt());
    EncoderSettings settings;
    settings.path = stage.outputPath;
    settings.container = stage.container;
    settings.video = video;
    std::optional<AudioMixStream> mix;
    if (stage.withSound && audio) {
        settings.audio = *audio;
        settings.audio->sampleRate = kAudioMixSampleRate;
        settings.audio->channels = kAudioMixChannels;
        mix.emplace(audioMixPlanForRange(audioMixPlan(context.composition), stage.range.start,
                                         stage.range.duration));
    }
    auto created = createRenderEncoder(context, settings, stage.label, preset);
    if (!created)
        return std::unexpected(
            StageAttemptFailure{StageAttemptFailure::Kind::create, created.error()});
    Encoder& encoder = **created;
    const ExportFrameRate& rate = context.job.rate();
    std::vector<float> block;
    auto appendSoundUntil = [&](int64_t target) -> std::expected<void, MediaError> {
        while (mix && mix->position() < std::min(target, mix->totalFrames())) {
            auto read =
                mix->read(block, std::min<int64_t>(target, mix->totalFrames()) - mix->position());
            if (!read)
                return std::unexpected(read.error());
            if (auto appended = encoder.appendAudioSamples(block.data(), *read); !appended)
                return appended;
        }
        return {};
    };

    std::optional<StageAttemptFailure> sinkFailure;
    const ExportFrameSink sink = [&](const ExportRenderedFrame& frame,
                                     int64_t index) -> std::expected<void, FeatureError> {
        const MediaTime time = rate.frameTime(index);
        if (auto appended = frame.picture.isNull()
                                ? encoder.appendVideoFrame(frame.image, time)
                                : encoder.appendVideoPicture(frame.picture, time);
            !appended) {
            sinkFailure = {StageAttemptFailure::Kind::videoAppend, appended.error()};
            return std::unexpected(mediaFeatureError(appended.error()));
        }
        if (auto sound = appendSoundUntil(rate.soundFramesUntil(index + 1, kAudioMixSampleRate));
            !sound) {
            sinkFailure = {StageAttemptFailure::Kind::audioAppend, sound.error()};
            return std::unexpected(mediaFeatureError(sound.error()));
        }
        return {};
    };

    ExportRenderInput input;
    input.snapshot = context.planning.frames;
    input.snapshot.settings.target = FrameRenderTarget::exportVideo;
    input.instructions = stage.instructions;
    input.incomingAnnotations = context.pictures.annotations;
    input.pictures = context.pictures.backgroundPictures;
    input.source = context.hooks.makeFrameSource ? context.hooks.makeFrameSource() : nullptr;
    input.rate = rate;
    input.firstFrame = stage.frameOffset;
    input.frameCount = stage.frameCount;
    input.workers = context.hooks.workers;
    input.encoderPictures = video;
    input.planarFrames = context.hooks.planarFrames;
    auto rendered = runExportRenderLoop(input, run, sink, run.stopToken());
    if (!rendered) {
        encoder.cancel();
        discardWorkFile(stage.outputPath);
        if (!rendered.error().cancelled && endsTheExport(rendered.error().error))
            return std::unexpected(
                StageAttemptFailure{StageAttemptFailure::Kind::read, {}, rendered.error().error});
        if (rendered.error().cancelled || !sinkFailure)
            return std::unexpected(cancelledRenderAttempt());
        return std::unexpected(*sinkFailure);
    }
    if (auto sound = appendSoundUntil(mix ? mix->totalFrames() : 0); !sound) {
        encoder.cancel();
        discardWorkFile(stage.outputPath);
        return std::unexpected(
            StageAttemptFailure{StageAttemptFailure::Kind::audioAppend, sound.error()});
    }
    if (auto finished = encoder.finish(); !finished) {
        discardWorkFile(stage.outputPath);
        return std::unexpected(
            StageAttemptFailure{StageAttemptFailure::Kind::finish, finished.error()});
    }
    return {};
}

// The reader/writer pass: the same render loop with its own exact settings and codes.
std::expected<void, FeatureError> readerWriterPass(const VideoExportContext& context,
                                                   VideoExportRun& run, const RenderStageJob& stage,
                                                   const StageSpan& span)
{
    auto coded = [&](int code, const char* text) {
        return exportError(code, stage.label + QLatin1String(text));
    };
    discardWorkFile(stage.outputPath);
    if (context.composition.mainSegments.empty())
        return std::unexpected(coded(28, ": Reader/writer export found no video tracks."));
    const VideoExportJob& job = context.job;
    const VideoEncoderSettings video =
        readerWriterVideoSettings(QSizeF(job.size()), job.rate(), job.quality());
    std::optional<AudioEncoderSettings> audio;
    if (stage.withSound)
        audio = readerWriterAudioSettings(job.soundQuality());
    const ExportCancellation::Token token =
        run.activeCancellation().install([&run] { run.cancel(); });
    auto done = renderAttempt(context, run, stage, video, audio, kReaderWriter);
    run.activeCancellation().clear(token);
    if (done) {
        run.report(
            {span.upper(), int(std::min(stage.frameOffset + stage.frameCount, run.totalFrames())),
             span.phase, span.detail, span.currentSegment, span.totalSegments, std::nullopt});
        return {};
    }
    discardWorkFile(stage.outputPath);
    if (auto ending = endingError(done.error()))
        return std::unexpected(*ending);
    using Kind = StageAttemptFailure::Kind;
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

} // namespace

std::expected<void, FeatureError> renderStage(const VideoExportContext& context,
                                              VideoExportRun& run, const RenderStageJob& stage,
                                              const QStringList& candidates, const StageSpan& span)
{
    const QStringList presets =
        orderedCompatiblePresets(run, stage.label, candidates, ExportStageSource::composedFrames);
    if (presets.isEmpty())
        return std::unexpected(exportError(
            23, stage.label + QStringLiteral(": No compatible presets available for asset.")));
    const VideoExportJob& job = context.job;
    std::optional<AudioEncoderSettings> audio;
    if (stage.withSound)
        audio = readerWriterAudioSettings(job.soundQuality());
    for (qsizetype i = 0; i < presets.size(); ++i) {
        const QString& preset = presets[i];
        if (run.isCancelled())
            return std::unexpected(cancelledExportError());
        discardWorkFile(stage.outputPath);
        const auto video = presetVideoSettings(preset, QSizeF(job.size()), job.rate());
        const ExportCancellation::Token token =
            run.activeCancellation().install([&run] { run.cancel(); });
        auto done = runPresetAttempt(
            run, stage.label, preset, stage.container, formatExportTimeRange(stage.range), span,
            [&] { return renderAttempt(context, run, stage, *video, audio, preset); });
        run.activeCancellation().clear(token);
        if (done) {
            if (i > 0)
                run.log(QStringLiteral("%1: Export succeeded with fallback preset %2")
                            .arg(stage.label, preset));
            return {};
        }
        if (run.isCancelled()) {
            discardWorkFile(stage.outputPath);
            return std::unexpected(cancelledExportError());
        }
        run.log(QStringLiteral("%1: Preset %2 failed -> %3")
                    .arg(stage.label, preset, detailedExportErrorDescription(done.error())));
        if (endsTheExport(done.error())) {
            discardWorkFile(stage.outputPath);
            return std::unexpected(done.error());
        }
    }
    run.log(stage.label + QStringLiteral(": Encoder presets exhausted; retrying with "
                                         "reader/writer compositor pipeline."));
    auto done = readerWriterPass(context, run, stage, span);
    if (done) {
        run.log(stage.label + QStringLiteral(": Reader/writer compositor export completed "
                                             "successfully"));
        return {};
    }
    run.log(stage.label + QStringLiteral(": Reader/writer compositor export failed -> ") +
            detailedExportErrorDescription(done.error()));
    if (run.isCancelled())
        return std::unexpected(cancelledExportError());
    return std::unexpected(done.error());
}

} // namespace frambolt
