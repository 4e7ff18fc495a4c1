/*
 * Re-encodes a video into a share copy in one pass on the calling thread. The probe decides the
 * picture bounds and whether audio is opened, the budget gives the bitrates, and a loop over
 * output frames then feeds the encoder. Each round picks the source picture for its time, appends
 * it, and appends the audio of the same time span, so both streams advance together. The output is
 * complete only after the encoder's finish has succeeded.
 */
#include "export/share/share_copy_transcode.h"

#include "export/share/share_copy_settings.h"
#include "media/audio_reader.h"
#include "media/encoder.h"
#include "media/frame_reader.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr int shareCopyFps = 30;
constexpr int shareCopySampleRate = 44'100;

// Keeps the media library's message but reports it as exportFailed, the code for trouble after the
// probe.
FramboltShareServiceError transcodeFailure(const MediaError& error)
{
    return FramboltShareServiceError::of(FramboltShareServiceError::Code::exportFailed,
                                         error.message);
}

} // namespace

// A failed probe is reported as passedOn, a source without a video stream or without a single
// frame as exportUnavailable, and reader, encoder or cancellation trouble as exportFailed. Both
// progress and cancelled may be empty or null.
std::expected<void, FramboltShareServiceError>
transcodeShareCopy(const QString& sourcePath, const QString& outputPath, std::int64_t byteBudget,
                   const std::function<void(double fraction)>& progress,
                   const std::atomic<bool>* cancelled)
{
    using Error = FramboltShareServiceError;
    QFile::remove(outputPath);

    auto probe = MediaProbe::probe(sourcePath);
    if (!probe)
        return std::unexpected(Error::of(Error::Code::passedOn, probe.error().message));
    if (!probe->hasVideo)
        return std::unexpected(Error::of(Error::Code::exportUnavailable));
    const QSize shown = probe->videoSize;
    // A square picture takes the landscape bounds.
    const QSize bounds = shown.width() >= shown.height() ? QSize(1920, 1080) : QSize(1080, 1920);
    auto reader = FrameReader::open(sourcePath, {bounds, 0});
    if (!reader)
        return std::unexpected(transcodeFailure(reader.error()));

    // The floor of 0.1 s gives even the shortest source three output frames at 30 per second.
    const double duration = std::max(probe->durationSeconds, 0.1);
    const ShareCopyBitrates rates = shareCopyBitrates(byteBudget, duration);

    std::unique_ptr<AudioReader> audio;
    if (probe->hasAudio) {
        auto opened = AudioReader::open(sourcePath, {shareCopySampleRate, 2});
        if (!opened)
            return std::unexpected(transcodeFailure(opened.error()));
        audio = std::move(*opened);
    }

    EncoderSettings settings;
    settings.path = outputPath;
    settings.container = ContainerFormat::mp4;
    VideoEncoderSettings video;
    video.codec = VideoCodec::h264;
    // The size comes from the reader, after fitting, because the encoder has to match the pictures
    // it will receive.
    video.size = evenEncoderSize((*reader)->outputSize());
    video.frameRateNumerator = shareCopyFps;
    video.frameRateDenominator = 1;
    video.bitRate = rates.video;
    // A key frame at least every 60 frames, two seconds of output.
    video.keyFrameInterval = 2 * shareCopyFps;
    video.preset = QStringLiteral("medium");
    video.profile = QStringLiteral("high");
    settings.video = video;
    // Without an audio stream settings.audio stays unset, and the loop below appends no samples.
    if (audio)
        settings.audio = AudioEncoderSettings{shareCopySampleRate, 2, rates.audio, {}};
    auto encoder = Encoder::create(settings);
    if (!encoder)
        return std::unexpected(transcodeFailure(encoder.error()));

    // Each output frame shows the last source frame that starts at or before its time.
    const auto frameCount =
        std::max<std::int64_t>(1, std::int64_t(std::ceil(duration * shareCopyFps - 1e-6)));
    // Reading one frame up front means current always holds a picture, even when the first source
    // frame starts later than time zero. The outer result carries a read error, the inner optional
    // the end of the source.
    auto first = (*reader)->nextFrame();
    if (!first)
        return std::unexpected(transcodeFailure(first.error()));
    if (!*first)
        return std::unexpected(Error::of(Error::Code::exportUnavailable));
    VideoFrame current = std::move(**first);
    std::optional<VideoFrame> upcoming;
    bool sourceEnded = false;
    // Holds at most one frame beyond the current one. It does nothing while a frame is waiting or
    // once the source has ended, so it can be called on every pass.
    const auto readAhead = [&]() -> std::expected<void, MediaError> {
        if (upcoming || sourceEnded)
            return {};
        auto next = (*reader)->nextFrame();
        if (!next)
            return std::unexpected(next.error());
        if (*next)
            upcoming = std::move(**next);
        else
            sourceEnded = true;
        return {};
    };

    // A 10 s source gives 300 rounds and a 10.01 s source 301. The 1e-6 subtracted in the count
    // keeps a rounding error just above a whole frame from adding another.
    for (std::int64_t index = 0; index < frameCount; ++index) {
        if (cancelled && cancelled->load()) {
            (*encoder)->cancel();
            return std::unexpected(
                Error::of(Error::Code::exportFailed, QStringLiteral("Export cancelled.")));
        }
        const MediaTime time = MediaTime::ofFrame(index, shareCopyFps);
        // From a 60 fps source, output frame 1 at 1/30 s passes over the frame at 1/60 s and shows
        // the one at 1/30 s. From 15 fps, each frame is shown twice. After the source ends, the
        // last picture repeats until the count is reached.
        while (true) {
            if (auto read = readAhead(); !read)
                return std::unexpected(transcodeFailure(read.error()));
            if (!upcoming || upcoming->time > time)
                break;
            current = std::move(*upcoming);
            upcoming.reset();
        }
        if (auto written = (*encoder)->appendVideoFrame(current.image, time); !written)
            return std::unexpected(transcodeFailure(written.error()));
        if (audio) {
            // The end of the span is computed from the next index, exactly where the next round
            // starts, so the spans neither overlap nor leave gaps. At 44,100 Hz each covers 1,470
            // sample frames.
            const MediaTime next = MediaTime::ofFrame(index + 1, shareCopyFps);
            auto samples = audio->read(time, next - time);
            if (!samples)
                return std::unexpected(transcodeFailure(samples.error()));
            // Converts bytes to sample frames, one frame covering both channels. An empty read,
            // for example when the audio ends before the video, appends nothing.
            const auto frames = samples->size() / audio->format().bytesPerFrame();
            if (frames > 0) {
                auto appended = (*encoder)->appendAudioSamples(
                    reinterpret_cast<const float*>(samples->constData()), frames, time);
                if (!appended)
                    return std::unexpected(transcodeFailure(appended.error()));
            }
        }
        // Reports once per second of output rather than on every frame.
        if (progress && (index % shareCopyFps == 0))
            progress(double(index) / double(frameCount));
    }
    if (auto finished = (*encoder)->finish(); !finished)
        return std::unexpected(transcodeFailure(finished.error()));
    // 1.0 is reported only after the encoder has finished the file.
    if (progress)
        progress(1.0);
    return {};
}

} // namespace frambolt
