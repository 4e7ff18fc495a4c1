/*
 * Writes the final movie from a rendered one by trying presets in turn until one works.
 * Passthrough copies the streams, while other presets decode each frame and encode it again with
 * the sound fed alongside. Both kinds of attempt return a StageAttemptFailure, which
 * finishPresetAttempt turns into the stage's result. The attempts share one output path, so it is
 * cleared before each attempt and after each failure. Cancelling, or an error that endsTheExport
 * picks out, stops the search early; otherwise the last preset's error is returned.
 */
#include "export/video/transcode_stage.h"

#include "core/file_claim.h"
#include "export/audio/audio_only_export.h"
#include "export/reporting/export_error_description.h"
#include "export/reporting/export_errors.h"
#include "media/audio_mixer.h"
#include "media/audio_reader.h"
#include "media/frame_reader.h"

#include <QFile>

#include <cmath>

namespace frambolt {

namespace {

// Shaped like other attempt failures so that the frame loop can leave through fail(), which drops
// the encoder's work. transcodeStage then sees the cancelled run and returns the export's own
// cancel error.
StageAttemptFailure cancelledTranscodeAttempt()
{
    return {StageAttemptFailure::Kind::cancelled,
            MediaError{MediaErrorCode::cancelled, QStringLiteral("The export was cancelled.")}};
}

// The stream copy of both streams into the output.
std::expected<void, StageAttemptFailure> copyAttempt(const VideoExportContext& context,
                                                     const QString& moviePath,
                                                     const std::optional<QString>& audioPath,
                                                     const QString& outputPath,
                                                     ContainerFormat container)
{
    // A hook set in the context takes the place of the real mux. Without one, the overload is
    // chosen by whether there is a sound file.
    auto copied = context.hooks.copyStreams
                      ? context.hooks.copyStreams(moviePath, audioPath, outputPath, container)
                  : audioPath ? remuxStreams(moviePath, *audioPath, outputPath, container)
                              : remuxStreams(moviePath, outputPath, container);
    // A copy has no separate read or append steps, so its errors are all filed as finish. A
    // partial output is left for transcodeStage to discard.
    if (!copied)
        return std::unexpected(
            StageAttemptFailure{StageAttemptFailure::Kind::finish, copied.error()});
    return {};
}

// Re-encodes `moviePath`'s picture (and `audioPath`'s sound, cut to the picture's length) into
// `outputPath` with `video`; the output is gone after a failure.
std::expected<void, StageAttemptFailure>
transcodeAttempt(const VideoExportContext& context, VideoExportRun& run, const QString& label,
                 const QString& moviePath, const std::optional<QString>& audioPath,
                 const QString& outputPath, ContainerFormat container,
                 const VideoEncoderSettings& video, const QString& preset)
{
    using Kind = StageAttemptFailure::Kind;
    auto reader = FrameReader::open(moviePath);
    if (!reader)
        return std::unexpected(StageAttemptFailure{Kind::read, reader.error()});
    std::unique_ptr<AudioReader> sound;
    if (audioPath) {
        // Asks for float samples at the mix's rate and channel count. The byte arithmetic and the
        // cast in appendSoundUntil rely on exactly this layout.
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
    // Audio settings are given only when there is a reader to feed them, so the encoder isn't set
    // up for a track that gets no samples.
    if (sound)
        settings.audio = readerWriterAudioSettings(context.job.soundQuality());
    auto created = context.hooks.createEncoder
                       ? context.hooks.createEncoder(settings, label, preset)
                       : Encoder::create(settings);
    if (!created)
        return std::unexpected(StageAttemptFailure{Kind::create, created.error()});
    Encoder& encoder = **created;
    // For failures once the encoder exists: it is cancelled first, so that it is no longer writing
    // when its file is discarded.
    auto fail = [&](StageAttemptFailure failure) {
        encoder.cancel();
        discardWorkFile(outputPath);
        return std::unexpected(std::move(failure));
    };

    const double movieSeconds = (*reader)->info().durationSeconds;
    // The sound's length in sample frames, cut to the picture. A 10 s movie with 10.4 s of sound
    // gets 10 s worth, and a shorter sound simply ends early.
    const int64_t soundTotal =
        sound ? std::llround(std::min(movieSeconds, sound->duration().seconds()) *
                             kAudioMixSampleRate)
              : 0;
    int64_t soundWritten = 0;
    // Feeds the sound up to an absolute time, so rounding never adds up. At 48000 samples a second
    // and 60000/1001 frames a second, the first three targets are 801, 1602 and 2402, which makes
    // steps of 801, 801 and 800.
    auto appendSoundUntil = [&](double seconds) -> std::expected<void, MediaError> {
        const int64_t target =
            std::min<int64_t>(std::llround(seconds * kAudioMixSampleRate), soundTotal);
        if (!sound || target <= soundWritten)
            return {};
        auto pcm = sound->read(MediaTime(soundWritten, kAudioMixSampleRate),
                               MediaTime(target - soundWritten, kAudioMixSampleRate));
        if (!pcm)
            return std::unexpected(pcm.error());
        // Counted from the bytes that came back, not from the amount asked for. After a short read
        // soundWritten stays behind, and the next call asks for the rest.
        const int64_t frames = pcm->size() / (sizeof(float) * kAudioMixChannels);
        if (auto appended = encoder.appendAudioSamples(
                reinterpret_cast<const float*>(pcm->constData()), frames);
            !appended)
            return appended;
        soundWritten += frames;
        return {};
    };
    while (true) {
        if (run.isCancelled())
            return fail(cancelledTranscodeAttempt());
        auto frame = (*reader)->nextFrame();
        if (!frame)
            return fail({Kind::read, frame.error()});
        // An empty frame without an error marks the end of the movie.
        if (!*frame)
            break;
        if (auto appended = encoder.appendVideoFrame((*frame)->image, (*frame)->time); !appended)
            return fail({Kind::videoAppend, appended.error()});
        // Sound follows each picture up to that frame's end, which keeps the two tracks close
        // together in the file and only a little sound in memory at a time.
        if (auto appended = appendSoundUntil(((*frame)->time + (*frame)->duration).seconds());
            !appended)
            return fail({Kind::audioAppend, appended.error()});
    }
    // The last frame may end before the movie's stated duration; this adds the sound that is still
    // due, with soundTotal as the limit.
    if (auto appended = appendSoundUntil(movieSeconds); !appended)
        return fail({Kind::audioAppend, appended.error()});
    if (auto finished = encoder.finish(); !finished) {
        discardWorkFile(outputPath);
        return std::unexpected(StageAttemptFailure{Kind::finish, finished.error()});
    }
    return {};
}

} // namespace

QStringList transcodeStageCandidates(const VideoExportContext& context)
{
    return stagePresetCandidates(QStringLiteral("Stage 2"), context.job.container(),
                                 context.job.format(), context.job.rate(), context.basePresets);
}

std::expected<void, FeatureError>
transcodeStage(const VideoExportContext& context, VideoExportRun& run, const QString& label,
               const QString& moviePath, const std::optional<QString>& audioPath,
               const QString& outputPath, const StageSpan& span, const QStringList& candidates)
{
    const VideoExportJob& job = context.job;
    const ContainerFormat container = job.container();
    const QStringList presets =
        orderedCompatiblePresets(run, label, candidates, ExportStageSource::renderedMovie);
    if (presets.isEmpty())
        return std::unexpected(
            exportError(ExportErrorCode::noCompatiblePresets,
                        label + QStringLiteral(": No compatible presets available for asset.")));
    std::optional<FeatureError> last;
    for (qsizetype i = 0; i < presets.size(); ++i) {
        const QString& preset = presets[i];
        if (run.isCancelled())
            return std::unexpected(cancelledExportError());
        // Clears what may already lie at the path, so each preset starts without an old file
        // there.
        discardWorkFile(outputPath);
        startPresetAttempt(run, label, preset, container, QStringLiteral("full"), span);
        std::expected<void, StageAttemptFailure> attempted;
        if (preset == exportpreset::passthrough) {
            attempted = copyAttempt(context, moviePath, audioPath, outputPath, container);
        } else {
            const auto video = presetVideoSettings(preset, QSizeF(job.size()), job.rate());
            attempted = transcodeAttempt(context, run, label, moviePath, audioPath, outputPath,
                                         container, *video, preset);
        }
        auto done = finishPresetAttempt(run, label, preset, span, attempted);
        if (done) {
            if (i > 0)
                run.log(QStringLiteral("%1: Export succeeded with fallback preset %2")
                            .arg(label, preset));
            return {};
        }
        discardWorkFile(outputPath);
        // Looked at before the error is logged, so a cancelled run ends as cancelled and not as a
        // failed preset.
        if (run.isCancelled())
            return std::unexpected(cancelledExportError());
        run.log(QStringLiteral("%1: Preset %2 failed -> %3")
                    .arg(label, preset, detailedExportErrorDescription(done.error())));
        // Some errors would not be cured by another preset; these are returned at once and the
        // remaining ones are not tried.
        if (endsTheExport(done.error()))
            return std::unexpected(done.error());
        last = done.error();
    }
    // There is at least one preset, and each pass of the loop either returns or sets `last`, so it
    // holds a value here.
    return std::unexpected(*last);
}

} // namespace frambolt
