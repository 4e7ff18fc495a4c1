/*
 * Re-encodes a recording with ffmpeg and swaps the result in when it saves enough. `optimizeVideo`
 * measures the original, finds the tool, builds the arguments from the quality's profile and
 * blocks in `ProcessRunner::run` while the callback confines the encoder's threads. Tool failures
 * become an error with a readable message, and only a clean exit reaches
 * `finalizeOptimizationIfSmaller`, which compares sizes and performs the rename. The lookup and
 * the rename are injected functions, so both ends of the path can be replaced without touching the
 * middle.
 */
#include "app/services/video_optimization_service.h"

#include "core/process_runner.h"
#include "core/thread_confinement.h"
#include "media/hidden_output_file.h"
#include "media/threads/x265_thread_pools.h"
#include "project/file_system.h"

#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <system_error>

namespace frambolt {

namespace {

// A long recording may take a while to encode; a hung tool is still ended eventually.
constexpr std::chrono::hours kEncodeTimeout{6};
// The lowest nice level: the shrink takes only the processor time nothing else wants.
constexpr int kEncoderNiceness = 19;
// How often the encoder's threads are held back to this process's processors.
constexpr std::chrono::milliseconds kConfinementInterval{200};

VideoOptimizationError failure(const QString& message)
{
    return VideoOptimizationError{VideoOptimizationError::Code::exportFailed, message};
}

// Why ffmpeg ended in an error: a full disk by name, else the last line it wrote that is not
// its closing "Conversion failed!", else the exit status.
QString encoderFailure(const ProcessResult& run)
{
    // The disk check comes first because it searches the whole output: that message may be
    // followed by others, which the search for the last line would report instead.
    const QString text = QString::fromUtf8(run.standardError);
    if (text.contains(QStringLiteral("No space left on device")))
        return QStringLiteral("The disk is full: ffmpeg had no room for the smaller copy.");
    // Progress lines end in a carriage return, messages in a newline.
    const QStringList lines =
        QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    // Walks backwards to the last useful line. For "frame=10\rInvalid argument\nConversion
    // failed!\n" it skips the empty piece and the closing line, then reports "Invalid argument". A
    // crash that left such a line is reported by that line, not as a crash.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString trimmed = line->trimmed();
        if (!trimmed.isEmpty() && trimmed != QStringLiteral("Conversion failed!"))
            return QStringLiteral("ffmpeg failed: ") + trimmed.left(300);
    }
    return run.crashed ? QStringLiteral("ffmpeg crashed.")
                       : QStringLiteral("ffmpeg failed with exit status %1.").arg(run.exitCode);
}

// None means the path does not exist, which callers must tell apart from an existing file of zero
// bytes.
std::optional<std::int64_t> fileSize(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return info.size();
}

bool renameOver(const QString& candidate, const QString& original, QString* errorText)
{
    std::error_code error;
    // The overload with an error code does not throw for a failed rename, so the failure can
    // travel back as a bool and a text.
    std::filesystem::rename(candidate.toStdString(), original.toStdString(), error);
    if (error && errorText)
        *errorText = QString::fromStdString(error.message());
    return !error;
}

} // namespace

// A lower crf keeps more detail and makes a larger file. The scales of the two encoders differ, so
// 24 for libx265 is not a step below 22 for libx264; compare only the libx264 values, 22, 25 and
// 28, with each other.
VideoOptimizationProfile videoOptimizationProfile(RecordingQuality quality)
{
    switch (quality) {
    case RecordingQuality::best:
        // The hvc1 tag marks the HEVC stream in the form Apple players accept; H.264 needs no such
        // override, so the other profiles leave the tag empty.
        return {QStringLiteral("libx265"), QStringLiteral("hvc1"), 24, QStringLiteral("medium"),
                QStringLiteral("160k")};
    case RecordingQuality::high:
        return {QStringLiteral("libx264"), std::nullopt, 22, QStringLiteral("medium"),
                QStringLiteral("160k")};
    case RecordingQuality::balanced:
        return {QStringLiteral("libx264"), std::nullopt, 25, QStringLiteral("medium"),
                QStringLiteral("128k")};
    case RecordingQuality::compact:
        // The slower preset spends more encoding time to get a smaller file at the same crf.
        return {QStringLiteral("libx264"), std::nullopt, 28, QStringLiteral("slow"),
                QStringLiteral("96k")};
    }
    // Reached only by a value that matches no case; the profile then has an empty codec name.
    return {};
}

QStringList videoOptimizationArguments(const QString& input, const QString& output,
                                       const VideoOptimizationProfile& profile,
                                       const QString& x265Parameters)
{
    // The order matters to ffmpeg: options after the input and before the output apply to the
    // output. The "?" in "0:a?" lets a recording without sound pass instead of failing, yuv420p is
    // the pixel format players support most widely, and faststart puts the index at the front so
    // playback can begin before the whole file is read.
    QStringList arguments{QStringLiteral("-y"),
                          QStringLiteral("-i"),
                          input,
                          QStringLiteral("-map_metadata"),
                          QStringLiteral("0"),
                          QStringLiteral("-map"),
                          QStringLiteral("0:v:0"),
                          QStringLiteral("-map"),
                          QStringLiteral("0:a?"),
                          QStringLiteral("-c:v"),
                          profile.videoCodec,
                          QStringLiteral("-preset"),
                          profile.preset,
                          QStringLiteral("-crf"),
                          QString::number(profile.crf),
                          QStringLiteral("-pix_fmt"),
                          QStringLiteral("yuv420p"),
                          QStringLiteral("-movflags"),
                          QStringLiteral("+faststart"),
                          QStringLiteral("-c:a"),
                          QStringLiteral("aac"),
                          QStringLiteral("-b:a"),
                          profile.audioBitrate,
                          QStringLiteral("-ac"),
                          QStringLiteral("2"),
                          QStringLiteral("-ar"),
                          QStringLiteral("48000")};
    if (profile.videoTag)
        arguments << QStringLiteral("-tag:v") << *profile.videoTag;
    // The codec is checked here so that the caller can pass the pool setting for every quality;
    // the libx264 profiles just drop it.
    if (!x265Parameters.isEmpty() && profile.videoCodec == QStringLiteral("libx265"))
        arguments << QStringLiteral("-x265-params") << x265Parameters;
    arguments << output;
    return arguments;
}

// An empty function stands for the default. It is swapped out here because calling an empty
// `std::function` throws, and later code calls both members without a test.
VideoOptimizationService::VideoOptimizationService(std::int64_t minimumImprovementBytes,
                                                   ExecutableLookup ffmpeg, Replacement replace)
    : m_minimumImprovementBytes(minimumImprovementBytes),
      m_ffmpeg(ffmpeg ? std::move(ffmpeg) : ExecutableLookup(&installedFFmpeg)),
      m_replace(replace ? std::move(replace) : Replacement(&renameOver))
{
}

std::optional<QString> VideoOptimizationService::installedFFmpeg()
{
    return ffmpegExecutable();
}

std::expected<VideoOptimizationResult, VideoOptimizationError>
VideoOptimizationService::optimizeVideo(const QUrl& url, VideoExportFormat outputFormat,
                                        RecordingQuality quality, std::stop_token stop) const
{
    const QUrl source = FileSystem::standardizedFileURL(url);
    const QString original = source.toLocalFile();
    const auto originalSize = fileSize(original);
    // A directory exists and has a size too, so the second test is needed to refuse it.
    if (!originalSize || !QFileInfo(original).isFile())
        return std::unexpected(
            VideoOptimizationError{VideoOptimizationError::Code::sourceNotFound});

    // The answer for a candidate that is not kept: both sizes are the original's, so the reported
    // saving is zero.
    const VideoOptimizationResult untouched{source, *originalSize, *originalSize, false,
                                            VideoOptimizationMethod::skipped};
    const auto ffmpeg = m_ffmpeg();
    if (!ffmpeg) // no other encoder here: nothing smaller can be made
        return std::unexpected(failure(QStringLiteral("The ffmpeg tool is not installed.")));

    // Hidden in the original's folder, so the final rename never crosses file systems; a
    // candidate that is not kept is removed, and the original stays.
    const HiddenOutputFile candidate(original, rawValue(outputFormat).toLower());
    ProcessRequest request;
    request.program = *ffmpeg;
    request.arguments = videoOptimizationArguments(
        original, candidate.path(), videoOptimizationProfile(quality), x265PoolParameter());
    request.environment = ProcessRunner::minimalEnvironment();
    request.timeout = kEncodeTimeout;
    request.stop = std::move(stop);
    request.niceness = kEncoderNiceness;
    // Lives in this frame because the callback holds it by reference, and must outlast the run. It
    // is filled on the first callback, when the process id is known, and reused afterwards so that
    // the interval is counted across calls.
    std::optional<ThreadConfinement> threads;
    request.whileRunning = [&threads](qint64 processId) {
        if (!threads)
            threads = ThreadConfinement::ofProcess(processId);
        threads->confineAtMostEvery(kConfinementInterval);
    };
    const auto run = ProcessRunner::run(request);
    // A stop is tested first and keeps its own code, so callers can tell a cancelled run from a
    // failed one.
    if (!run && run.error() == ProcessRunnerError::stopped)
        return std::unexpected(VideoOptimizationError{VideoOptimizationError::Code::stopped});
    if (!run && run.error() == ProcessRunnerError::failedToStart)
        return std::unexpected(failure(QStringLiteral("The ffmpeg tool could not be started.")));
    // The errors handled above have returned, so what remains is reported as the time limit.
    if (!run)
        return std::unexpected(failure(QStringLiteral("ffmpeg did not finish in time.")));
    if (run->crashed || run->exitCode != 0)
        return std::unexpected(failure(encoderFailure(*run)));
    // Runs only after a clean exit, since a partly written candidate could be smaller than the
    // original and would pass the size test.
    const auto finalized = finalizeOptimizationIfSmaller(original, candidate.path(), *originalSize);
    if (!finalized)
        return std::unexpected(finalized.error());
    // An empty optional is not an error: the candidate saved too little, and the caller gets the
    // `skipped` result.
    return finalized->value_or(untouched);
}

std::expected<std::optional<VideoOptimizationResult>, VideoOptimizationError>
VideoOptimizationService::finalizeOptimizationIfSmaller(const QString& original,
                                                        const QString& candidate,
                                                        std::int64_t originalSize) const
{
    const auto size = fileSize(candidate);
    // The saving must exceed the minimum, not just reach it. With an original of 1000000 bytes and
    // a minimum of 16384, a candidate of 983616 is dropped and one of 983615 is kept. A missing or
    // empty candidate also counts as not kept, so it can never replace the recording.
    if (!size || *size <= 0 || *size + m_minimumImprovementBytes >= originalSize)
        return std::optional<VideoOptimizationResult>();
    // The rename replaces the original in one step: until it succeeds the original is whole.
    QString errorText;
    if (!m_replace(candidate, original, &errorText))
        return std::unexpected(
            VideoOptimizationError{VideoOptimizationError::Code::exportFailed, errorText});
    // Uses the candidate size read before the rename, because afterwards nothing is left at the
    // candidate's path.
    return std::optional<VideoOptimizationResult>(
        VideoOptimizationResult{FileSystem::standardizedFileURL(QUrl::fromLocalFile(original)),
                                originalSize, *size, true, VideoOptimizationMethod::ffmpeg});
}

} // namespace frambolt
