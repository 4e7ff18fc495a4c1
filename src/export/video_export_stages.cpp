/*
 * Runs one attempt at producing a movie file, either by rendering composed frames into a new
 * encoder or by decoding a finished movie and encoding it again. Both paths fill in the encoder
 * settings, create the encoder, then alternate each picture with the sound that reaches to that
 * picture's end, add what sound remains, and finish. An attempt keeps its state in local
 * variables, so a caller can try again with other settings. Failures carry a kind that names the
 * step that broke.
 */
#include "export/video_export_stages.h"

#include "export/audio_only_export.h"
#include "media/audio_mixer.h"
#include "media/audio_reader.h"
#include "media/frame_reader.h"

#include <QFile>

#include <cmath>
#include <vector>

namespace frambolt {

namespace {

// Both attempts get their encoder here, so a hook set in the context replaces the real one for
// rendering and re-encoding alike. The label and preset reach the hook only; `Encoder::create`
// sees the settings alone.
std::expected<std::unique_ptr<Encoder>, MediaError> createEncoder(const VideoExportContext& context,
                                                                  const EncoderSettings& settings,
                                                                  const QString& label,
                                                                  const QString& preset)
{
    if (context.hooks.createEncoder)
        return context.hooks.createEncoder(settings, label, preset);
    return Encoder::create(settings);
}

StageAttemptFailure cancelledAttempt()
{
    return {StageAttemptFailure::Kind::cancelled,
            MediaError{MediaErrorCode::cancelled, QStringLiteral("The export was cancelled.")}};
}

} // namespace

// The numeric value of the media code is kept under the "Frambolt.Media" domain, so it has to be
// read together with that domain, not as one of the export's own numbers.
FeatureError mediaFeatureError(const MediaError& error)
{
    return FeatureError{QStringLiteral("Frambolt.Media"), int(error.code), error.message};
}

std::expected<void, StageAttemptFailure>
renderStageAttempt(const VideoExportContext& context, VideoExportRun& run,
                   const RenderStageJob& job, const VideoEncoderSettings& video,
                   const std::optional<AudioEncoderSettings>& audio, const QString& preset)
{
    // Checked before the encoder is created, so a run that is already cancelled opens no output.
    if (run.isCancelled())
        return std::unexpected(cancelledAttempt());
    EncoderSettings settings;
    settings.path = job.outputPath;
    settings.container = job.container;
    settings.video = video;
    std::optional<AudioMixStream> mix;
    if (job.withSound && audio) {
        // The caller's audio settings are kept except for rate and channels, which must match the
        // samples the mix stream delivers. This has to happen before the encoder is created from
        // these settings.
        settings.audio = *audio;
        settings.audio->sampleRate = kAudioMixSampleRate;
        settings.audio->channels = kAudioMixChannels;
        mix.emplace(audioMixPlanForRange(audioMixPlan(context.composition), job.range.start,
                                         job.range.duration));
    }
    auto created = createEncoder(context, settings, job.label, preset);
    if (!created)
        return std::unexpected(
            StageAttemptFailure{StageAttemptFailure::Kind::create, created.error()});
    Encoder& encoder = **created;
    const ExportFrameRate& rate = context.planning.rate;
    std::vector<float> block;
    // Brings the sound up to an absolute position in the mix, reading again when a read returns
    // less than asked. With position 1000, target 1500 and a total of 1200, it asks for 200 frames
    // and stops at 1200. Without a mix it does nothing.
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

    // The sink can only return a FeatureError, which has no failure kind. The typed failure is
    // kept here so that, after the loop ends, a picture failure can be told from a sound failure.
    std::optional<StageAttemptFailure> sinkFailure;
    const ExportFrameSink sink = [&](const ExportRenderedFrame& frame,
                                     int64_t index) -> std::expected<void, FeatureError> {
        const MediaTime time = rate.frameTime(index);
        // A frame arrives either as a prepared encoder picture or, when that is null, as a plain
        // image.
        if (auto appended = frame.picture.isNull()
                                ? encoder.appendVideoFrame(frame.image, time)
                                : encoder.appendVideoPicture(frame.picture, time);
            !appended) {
            sinkFailure = {StageAttemptFailure::Kind::videoAppend, appended.error()};
            return std::unexpected(mediaFeatureError(appended.error()));
        }
        // `index + 1` asks for sound up to the start of the next frame, so the sound covers the
        // picture just appended.
        if (auto sound = appendSoundUntil(rate.soundFramesUntil(index + 1, kAudioMixSampleRate));
            !sound) {
            sinkFailure = {StageAttemptFailure::Kind::audioAppend, sound.error()};
            return std::unexpected(mediaFeatureError(sound.error()));
        }
        return {};
    };

    ExportRenderInput input;
    input.snapshot = context.planning.frames;
    // Set on the input's own copy of the snapshot; the shared context stays unchanged for later
    // attempts.
    input.snapshot.settings.target = FrameRenderTarget::exportVideo;
    input.instructions = job.instructions;
    input.incomingAnnotations = context.pictures.annotations;
    input.pictures = context.pictures.backgroundPictures;
    input.source = context.hooks.makeFrameSource ? context.hooks.makeFrameSource() : nullptr;
    input.rate = rate;
    input.firstFrame = job.frameOffset;
    input.frameCount = job.frameCount;
    input.workers = context.hooks.workers;
    input.encoderPictures = video;
    auto rendered = runExportRenderLoop(input, run, sink, run.stopToken());
    if (!rendered) {
        encoder.cancel();
        QFile::remove(job.outputPath);
        if (rendered.error().cancelled || !sinkFailure)
            return std::unexpected(cancelledAttempt());
        return std::unexpected(*sinkFailure);
    }
    // Sound that reaches past the last frame's target is still in the mix, and must be written
    // before `finish` closes the movie.
    if (auto sound = appendSoundUntil(mix ? mix->totalFrames() : 0); !sound) {
        encoder.cancel();
        QFile::remove(job.outputPath);
        return std::unexpected(
            StageAttemptFailure{StageAttemptFailure::Kind::audioAppend, sound.error()});
    }
    if (auto finished = encoder.finish(); !finished) {
        QFile::remove(job.outputPath);
        return std::unexpected(
            StageAttemptFailure{StageAttemptFailure::Kind::finish, finished.error()});
    }
    return {};
}

std::expected<void, StageAttemptFailure>
transcodeStageAttempt(const VideoExportContext& context, VideoExportRun& run, const QString& label,
                      const QString& moviePath, const std::optional<QString>& audioPath,
                      const QString& outputPath, ContainerFormat container,
                      const VideoEncoderSettings& video, const QString& preset)
{
    using Kind = StageAttemptFailure::Kind;
    // Opened before the encoder exists, so an unreadable movie fails without an output to clean
    // up.
    auto reader = FrameReader::open(moviePath);
    if (!reader)
        return std::unexpected(StageAttemptFailure{Kind::read, reader.error()});
    std::unique_ptr<AudioReader> sound;
    if (audioPath) {
        auto opened =
            AudioReader::open(*audioPath, AudioFormat{kAudioMixSampleRate, kAudioMixChannels,
                                                      AudioSampleFormat::float32});
        if (opened)
            sound = std::move(*opened);
    }
    EncoderSettings settings;
    settings.path = outputPath;
    settings.container = container;
    settings.video = video;
    // The encoder gets an audio track only when there is a reader to feed it.
    if (sound)
        settings.audio = readerWriterAudioSettings(context.settings.soundQuality);
    auto created = createEncoder(context, settings, label, preset);
    if (!created)
        return std::unexpected(StageAttemptFailure{Kind::create, created.error()});
    Encoder& encoder = **created;
    // For failures once the encoder exists: it is cancelled first, then its file is removed.
    auto fail = [&](StageAttemptFailure failure) {
        encoder.cancel();
        QFile::remove(outputPath);
        return std::unexpected(std::move(failure));
    };

    // The shorter of picture and sound sets the limit. For a 10 s movie with 12 s of sound, the
    // last 2 s are never read.
    const double movieSeconds = (*reader)->info().durationSeconds;
    const int64_t soundTotal =
        sound ? std::llround(std::min(movieSeconds, sound->duration().seconds()) *
                             kAudioMixSampleRate)
              : 0;
    int64_t soundWritten = 0;
    // Targets are computed from absolute time, not by adding up frame durations, so rounding
    // errors do not build up over a long movie.
    auto appendSoundUntil = [&](double seconds) -> std::expected<void, MediaError> {
        const int64_t target =
            std::min<int64_t>(std::llround(seconds * kAudioMixSampleRate), soundTotal);
        if (!sound || target <= soundWritten)
            return {};
        auto pcm = sound->read(MediaTime(soundWritten, kAudioMixSampleRate),
                               MediaTime(target - soundWritten, kAudioMixSampleRate));
        if (!pcm)
            return std::unexpected(pcm.error());
        // Converts bytes to frames, one sample per channel: with two channels, 800 bytes are 100
        // frames.
        const int64_t frames = pcm->size() / (sizeof(float) * kAudioMixChannels);
        if (auto appended = encoder.appendAudioSamples(
                reinterpret_cast<const float*>(pcm->constData()), frames);
            !appended)
            return appended;
        // Advances by what was really read, so after a short read the next call continues from the
        // right place.
        soundWritten += frames;
        return {};
    };
    while (true) {
        if (run.isCancelled())
            return fail(cancelledAttempt());
        auto frame = (*reader)->nextFrame();
        if (!frame)
            return fail({Kind::read, frame.error()});
        // A successful read without a frame marks the end of the movie.
        if (!*frame)
            break;
        // The decoded frame's own time is passed on, which keeps the source movie's timing.
        if (auto appended = encoder.appendVideoFrame((*frame)->image, (*frame)->time); !appended)
            return fail({Kind::videoAppend, appended.error()});
        if (auto appended = appendSoundUntil(((*frame)->time + (*frame)->duration).seconds());
            !appended)
            return fail({Kind::audioAppend, appended.error()});
    }
    // Covers any gap between the last frame's end and the movie's stated duration; it returns at
    // once when the sound is already there.
    if (auto appended = appendSoundUntil(movieSeconds); !appended)
        return fail({Kind::audioAppend, appended.error()});
    if (auto finished = encoder.finish(); !finished) {
        QFile::remove(outputPath);
        return std::unexpected(StageAttemptFailure{Kind::finish, finished.error()});
    }
    return {};
}

} // namespace frambolt
