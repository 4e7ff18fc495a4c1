/*
 * Encodes a range's frames into the plan's movie, trying one encoder profile after another until
 * one succeeds. EncodeStage::run picks the usable presets, encodeWithProfiles gives each an
 * attempt, and readerWriterPass makes the last attempt with settings of its own. An attempt opens
 * a new encoder and lets the frames stage push its frames into an EncoderFeed, which interleaves
 * the sound. All attempts write to the same movie path, so what one leaves there is removed before
 * the next starts.
 */
#include "core/file_claim.h"
#include "export/audio/audio_only_export.h"
#include "export/reporting/export_error_description.h"
#include "export/reporting/export_errors.h"
#include "export/video/export_stages.h"
#include "media/audio_mixer.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace frambolt {

namespace {

// Stands where a preset's name would in the last pass, and so reaches the createEncoder hook.
const QString kReaderWriter = QStringLiteral("ReaderWriter");

StageAttemptFailure cancelledEncodeAttempt()
{
    return {StageAttemptFailure::Kind::cancelled,
            MediaError{MediaErrorCode::cancelled, QStringLiteral("The export was cancelled.")}};
}

// The encode stage's end of the render loop: each frame into the encoder, followed by the
// range's sound (when the movie carries it) up to the frame's end.
class EncoderFeed final : public ExportFrameSink {
public:
    // Only references are kept, so the encoder, the rate and the mix must outlive the feed. An
    // empty mix means a movie without sound.
    EncoderFeed(Encoder& encoder, const ExportFrameRate& rate, std::optional<AudioMixStream>& mix)
        : m_encoder(encoder), m_rate(rate), m_mix(mix)
    {
    }

    std::expected<void, FeatureError> take(const ExportRenderedFrame& frame, int64_t index) override
    {
        using Kind = StageAttemptFailure::Kind;
        const MediaTime time = m_rate.frameTime(index);
        if (auto appended = frame.picture.isNull()
                                ? m_encoder.appendVideoFrame(frame.image, time)
                                : m_encoder.appendVideoPicture(frame.picture, time);
            !appended) {
            // The loop gets only a FeatureError back, which does not tell a picture from a sound
            // failure; the kind is noted here for attempt() to read once the loop has ended.
            m_failure = {Kind::videoAppend, appended.error()};
            return std::unexpected(mediaFeatureError(appended.error()));
        }
        // index + 1 asks for sound up to this frame's end, which keeps sound and picture side by
        // side in the encoder.
        if (auto sound = appendSoundUntil(m_rate.soundFramesUntil(index + 1, kAudioMixSampleRate));
            !sound) {
            m_failure = {Kind::audioAppend, sound.error()};
            return std::unexpected(mediaFeatureError(sound.error()));
        }
        return {};
    }

    // The mixed sound up to sample frame `target`, or to its end when that comes first.
    std::expected<void, MediaError> appendSoundUntil(int64_t target)
    {
        // A read may return fewer frames than asked, so the loop goes by the mix's own position.
        // With 1000 frames in total, position 900 and target 1500, it asks for 100 and stops at
        // the end. Without a mix it does nothing and succeeds.
        while (m_mix && m_mix->position() < std::min(target, m_mix->totalFrames())) {
            auto read = m_mix->read(m_block, std::min<int64_t>(target, m_mix->totalFrames()) -
                                                 m_mix->position());
            if (!read)
                return std::unexpected(read.error());
            if (auto appended = m_encoder.appendAudioSamples(m_block.data(), *read); !appended)
                return appended;
        }
        return {};
    }

    // Why the frame that ended the loop could not be taken, when one could not.
    const std::optional<StageAttemptFailure>& failure() const { return m_failure; }

private:
    Encoder& m_encoder;
    const ExportFrameRate& m_rate;
    std::optional<AudioMixStream>& m_mix;
    std::vector<float> m_block;
    std::optional<StageAttemptFailure> m_failure;
};

} // namespace

std::expected<void, FeatureError> EncodeStage::run(FramesStage& frames)
{
    const QString& label = m_plan.encodeLabel;
    const QStringList presets = orderedCompatiblePresets(m_run, label, m_plan.encodeCandidates,
                                                         ExportStageSource::composedFrames);
    if (presets.isEmpty())
        return std::unexpected(
            exportError(ExportErrorCode::noCompatiblePresets,
                        label + QStringLiteral(": No compatible presets available for asset.")));
    auto encoded = encodeWithProfiles(frames, presets);
    // Catches the ways out that leave a file at the output path. An intermediate movie is left to
    // the plan's guard, which removes it with the plan.
    if (!encoded && !m_plan.throughIntermediate)
        discardWorkFile(m_plan.moviePath);
    return encoded;
}

// Each profile in turn, then the reader/writer pass.
std::expected<void, FeatureError> EncodeStage::encodeWithProfiles(FramesStage& frames,
                                                                  const QStringList& presets)
{
    const VideoExportJob& job = m_context.job;
    const QString& label = m_plan.encodeLabel;
    const QString& output = m_plan.moviePath;
    std::optional<AudioEncoderSettings> audio;
    if (m_plan.movieCarriesSound)
        audio = readerWriterAudioSettings(job.soundQuality());
    for (qsizetype i = 0; i < presets.size(); ++i) {
        const QString& preset = presets[i];
        if (m_run.isCancelled())
            return std::unexpected(cancelledExportError());
        // A file left by an earlier export or profile must not be mixed up with this attempt's
        // movie.
        discardWorkFile(output);
        const auto video = presetVideoSettings(preset, QSizeF(job.size()), job.rate());
        VideoExportRun& run = m_run;
        // Installed just around the attempt and cleared as soon as it returns, before its result
        // is looked at, so each profile has its own installation.
        const ExportCancellation::Token token =
            run.activeCancellation().install([&run] { run.cancel(); });
        startPresetAttempt(run, label, preset, m_plan.movieContainer,
                           formatExportTimeRange(m_plan.request.range), m_plan.encodeSpan);
        // The attempt is an argument, so the whole encode has run before finishPresetAttempt is
        // entered; that call turns the attempt's failure into the FeatureError used below.
        auto done = finishPresetAttempt(run, label, preset, m_plan.encodeSpan,
                                        attempt(frames, *video, audio, preset));
        run.activeCancellation().clear(token);
        if (done) {
            if (i > 0)
                run.log(QStringLiteral("%1: Export succeeded with fallback preset %2")
                            .arg(label, preset));
            return {};
        }
        // Asked before the failure is judged: otherwise a cancelled encode would count as a failed
        // preset and the next one would start.
        if (run.isCancelled()) {
            discardWorkFile(output);
            return std::unexpected(cancelledExportError());
        }
        run.log(QStringLiteral("%1: Preset %2 failed -> %3")
                    .arg(label, preset, detailedExportErrorDescription(done.error())));
        // Such an error skips the remaining presets and the reader/writer pass too.
        if (endsTheExport(done.error())) {
            discardWorkFile(output);
            return std::unexpected(done.error());
        }
    }
    m_run.log(label + QStringLiteral(": Encoder presets exhausted; retrying with "
                                     "reader/writer compositor pipeline."));
    auto done = readerWriterPass(frames);
    if (done) {
        m_run.log(label + QStringLiteral(": Reader/writer compositor export completed "
                                         "successfully"));
        return {};
    }
    m_run.log(label + QStringLiteral(": Reader/writer compositor export failed -> ") +
              detailedExportErrorDescription(done.error()));
    // The pass reports a cancelled attempt under a reader/writer code; when the run itself was
    // cancelled, the caller gets the plain cancelled error instead.
    if (m_run.isCancelled())
        return std::unexpected(cancelledExportError());
    return std::unexpected(done.error());
}

// One attempt: the frames into a new encoder with `video` (and the range's sound as `audio`
// when the movie carries it). The movie is gone after a failure.
std::expected<void, StageAttemptFailure>
EncodeStage::attempt(FramesStage& frames, const VideoEncoderSettings& video,
                     const std::optional<AudioEncoderSettings>& audio, const QString& preset)
{
    using Kind = StageAttemptFailure::Kind;
    if (m_run.isCancelled())
        return std::unexpected(cancelledEncodeAttempt());
    EncoderSettings settings;
    settings.path = m_plan.moviePath;
    settings.container = m_plan.movieContainer;
    settings.video = video;
    std::optional<AudioMixStream> mix;
    // Sound needs all three: a movie that carries it, encoder settings and a planned mix. Rate and
    // channels are overwritten with the mix's, since its samples go to the encoder as they are.
    // Each attempt opens its own stream from the plan, so a retry starts again at the first
    // sample.
    if (m_plan.movieCarriesSound && audio && m_plan.sound) {
        settings.audio = *audio;
        settings.audio->sampleRate = kAudioMixSampleRate;
        settings.audio->channels = kAudioMixChannels;
        mix.emplace(*m_plan.sound);
    }
    auto created = m_context.hooks.createEncoder
                       ? m_context.hooks.createEncoder(settings, m_plan.encodeLabel, preset)
                       : Encoder::create(settings);
    if (!created)
        return std::unexpected(StageAttemptFailure{Kind::create, created.error()});
    Encoder& encoder = **created;
    EncoderFeed feed(encoder, m_context.job.rate(), mix);

    // For failures while the encoder is still open: it is cancelled first, then its file is
    // removed.
    auto fail = [&](StageAttemptFailure failure) {
        encoder.cancel();
        discardWorkFile(m_plan.moviePath);
        return std::unexpected(std::move(failure));
    };
    // The order of the tests decides the kind. An error that ends the export is passed on whole as
    // a read failure, even when the feed noted one as well. A loop that stopped as cancelled, or
    // without a failure in the feed, counts as cancelled. What is left is the feed's own video or
    // audio failure.
    if (auto drawn = frames.run(video, feed); !drawn) {
        if (!drawn.error().cancelled && endsTheExport(drawn.error().error))
            return fail({Kind::read, {}, drawn.error().error});
        if (drawn.error().cancelled || !feed.failure())
            return fail(cancelledEncodeAttempt());
        return fail(*feed.failure());
    }
    // The mix may run past the last frame's end; its remainder has to go in before finish().
    // Without a mix the target is 0 and nothing happens.
    if (auto sound = feed.appendSoundUntil(mix ? mix->totalFrames() : 0); !sound)
        return fail({Kind::audioAppend, sound.error()});
    if (auto finished = encoder.finish(); !finished) {
        discardWorkFile(m_plan.moviePath);
        return std::unexpected(StageAttemptFailure{Kind::finish, finished.error()});
    }
    return {};
}

// The reader/writer pass: the same frames with the pass's own exact settings and codes.
std::expected<void, FeatureError> EncodeStage::readerWriterPass(FramesStage& frames)
{
    const QString& label = m_plan.encodeLabel;
    // Puts the stage label before the text, as in "Stage 1: Reader/writer export did not finish
    // writing."
    auto coded = [&](ExportErrorCode code, const char* text) {
        return exportError(code, label + QLatin1String(text));
    };
    discardWorkFile(m_plan.moviePath);
    if (m_context.composition.mainSegments.empty())
        return std::unexpected(coded(ExportErrorCode::readerWriterWithoutVideo,
                                     ": Reader/writer export found no video tracks."));
    const VideoExportJob& job = m_context.job;
    const VideoEncoderSettings video =
        readerWriterVideoSettings(QSizeF(job.size()), job.rate(), job.quality());
    std::optional<AudioEncoderSettings> audio;
    if (m_plan.movieCarriesSound)
        audio = readerWriterAudioSettings(job.soundQuality());
    VideoExportRun& run = m_run;
    const ExportCancellation::Token token =
        run.activeCancellation().install([&run] { run.cancel(); });
    auto done = attempt(frames, video, audio, kReaderWriter);
    run.activeCancellation().clear(token);
    if (done) {
        const StageSpan& span = m_plan.encodeSpan;
        // This pass does not go through startPresetAttempt and finishPresetAttempt, so it reports
        // the end of the span itself. The frame number is capped at the run's total: offset 90
        // plus 60 frames gives 150, or 140 if the run has only 140.
        run.report(
            {span.upper(), int(std::min(m_plan.frameOffset + m_plan.frameCount, run.totalFrames())),
             span.phase, span.detail, span.currentSegment, span.totalSegments, std::nullopt});
        return {};
    }
    discardWorkFile(m_plan.moviePath);
    // An error that endingError recognises goes out as it is, in place of the reader/writer codes
    // below.
    if (auto ending = endingError(done.error()))
        return std::unexpected(*ending);
    using Kind = StageAttemptFailure::Kind;
    switch (done.error().kind) {
    case Kind::create:
        return std::unexpected(coded(ExportErrorCode::readerWriterInputRefused,
                                     ": Reader/writer export could not add video input."));
    case Kind::videoAppend:
        return std::unexpected(coded(ExportErrorCode::readerWriterVideoNotAppended,
                                     ": Reader/writer export could not append a video frame."));
    case Kind::audioAppend:
        return std::unexpected(coded(ExportErrorCode::readerWriterAudioNotAppended,
                                     ": Reader/writer export could not append audio."));
    case Kind::read:
        return std::unexpected(coded(ExportErrorCode::readerWriterReadFailed,
                                     ": Reader/writer export failed while reading media."));
    case Kind::cancelled:
        return std::unexpected(coded(ExportErrorCode::readerWriterReadCancelled,
                                     ": Reader/writer export was cancelled while reading media."));
    case Kind::finish:
        return std::unexpected(coded(ExportErrorCode::readerWriterNotFinished,
                                     ": Reader/writer export did not finish writing."));
    }
    // Reached only by a kind that none of the cases names.
    return std::unexpected(coded(ExportErrorCode::readerWriterEndedUnexpectedly,
                                 ": Reader/writer export ended unexpectedly."));
}

} // namespace frambolt
