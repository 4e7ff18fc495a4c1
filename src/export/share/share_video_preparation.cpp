/*
 * Produces a size-limited copy of a video and measures it. The preparation measures the source,
 * writes the copy with ffmpeg or with the built-in transcode, then checks the size and measures
 * the result; a failure along the way deletes the output. The asynchronous form wraps the same
 * blocking call in a long-running task and sends progress and the result through the application
 * object's thread. Each call keeps its state in locals and its file at a path derived from the
 * share ID, so overlapping calls need different IDs.
 */
#include "export/share/share_video_preparation.h"

#include "core/long_running_work.h"
#include "core/process_runner.h"
#include "export/share/share_copy_settings.h"
#include "export/share/share_copy_transcode.h"
#include "media/hidden_output_file.h"
#include "media/media_probe.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <chrono>
#include <cmath>

namespace frambolt {

namespace {

using PrepError = FramboltShareServiceError;

// Checks existence first, because QFileInfo reports size 0 for a missing file, which would pass
// the upper limit.
std::expected<std::int64_t, PrepError> copySize(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::unexpected(
            PrepError::of(PrepError::Code::passedOn, QStringLiteral("The share copy is missing.")));
    return info.size();
}

} // namespace

// Used on both the source and the finished copy, so both follow the same minimums.
std::expected<ShareVideoMeasurement, FramboltShareServiceError>
measureShareVideo(const QString& path)
{
    auto info = MediaProbe::probe(path);
    if (!info)
        return std::unexpected(PrepError::of(PrepError::Code::passedOn, info.error().message));
    if (!info->hasVideo)
        return std::unexpected(PrepError::of(PrepError::Code::exportUnavailable));
    // A duration that is not finite becomes 0.1 s, so later divisions by it are well defined. A
    // negative side is made positive before the minimum of 2 applies.
    ShareVideoMeasurement measurement;
    measurement.durationSeconds =
        std::isfinite(info->durationSeconds) ? std::max(info->durationSeconds, 0.1) : 0.1;
    measurement.width = std::max(2, std::abs(info->videoSize.width()));
    measurement.height = std::max(2, std::abs(info->videoSize.height()));
    return measurement;
}

// Fills in the defaults once, so the other methods can use the lookup and the folder without
// checking them.
ShareVideoPreparation::ShareVideoPreparation(Options options) : m_options(std::move(options))
{
    if (!m_options.ffmpeg)
        m_options.ffmpeg = &ffmpegExecutable;
    if (m_options.temporaryFolder.isEmpty())
        m_options.temporaryFolder = QDir::tempPath();
}

// The same share ID gives the same path, so a later preparation replaces the earlier copy.
QString ShareVideoPreparation::copyPath(const QString& shareID) const
{
    return QDir(m_options.temporaryFolder)
        .filePath(QStringLiteral("frambolt-share-%1.mp4").arg(shareID));
}

// Tries the budgets from larger to smaller and returns at the first copy that fits. Any failure,
// not only an oversized file, moves on to the next budget, and each overwrites the one before, so
// the caller sees the error of the last attempt.
std::expected<void, FramboltShareServiceError> ShareVideoPreparation::encodeWithFFmpeg(
    const QString& ffmpeg, const QString& source, const QString& output, double durationSeconds,
    const Progress& progress, const std::atomic<bool>* cancelled) const
{
    std::optional<PrepError> failure;
    for (std::size_t attempt = 0; attempt < shareCopyByteBudgets.size(); ++attempt) {
        // May leave the loop before any failure is recorded, which the code after the loop has to
        // allow for.
        if (cancelled && cancelled->load())
            break;
        // Clears the previous attempt's file, so the size check below cannot measure a stale one.
        QFile::remove(output);
        // The time limit applies per attempt: a 60.2 s source gets 30 minutes plus 61 × 30 s, 60.5
        // minutes in all.
        ProcessRequest request;
        request.program = ffmpeg;
        request.arguments = shareCopyFFmpegArguments(source, output, shareCopyByteBudgets[attempt],
                                                     durationSeconds);
        request.environment = ProcessRunner::minimalEnvironment();
        // A generous bound for a stuck tool; encoding itself runs far faster than this.
        request.timeout = std::chrono::minutes(30) +
                          std::chrono::seconds(std::int64_t(std::ceil(durationSeconds)) * 30);
        if (progress) {
            // With two budgets share is 0.5. Halfway through the source, the first attempt reports
            // 0.5 and the second 0.5 + 0.5 × 0.5 = 0.75.
            const double share = 1.0 / double(shareCopyByteBudgets.size());
            // Progress and duration are captured by reference, so this callback must not be kept
            // beyond the current call.
            request.standardErrorPiece = [&, attempt, share](const QByteArray& piece) {
                if (const auto seconds = ffmpegProgressSeconds(piece)) {
                    const double within = std::clamp(*seconds / durationSeconds, 0.0, 1.0);
                    // The first attempt fills the bar; a second one restarts from where it is.
                    progress(attempt == 0 ? within
                                          : std::clamp(1.0 - share + share * within, 0.0, 1.0));
                }
            };
        }
        auto run = ProcessRunner::run(request);
        if (!run) {
            failure = PrepError::of(PrepError::Code::passedOn, description(run.error()));
            continue;
        }
        // The tool's own error output becomes the message of the failure.
        if (run->crashed || run->exitCode != 0) {
            failure =
                PrepError::of(PrepError::Code::exportFailed, QString::fromUtf8(run->standardError));
            continue;
        }
        auto size = copySize(output);
        if (!size) {
            failure = size.error();
            continue;
        }
        // The first budget lies 2,097,152 bytes under the 31,457,280-byte limit, which leaves room
        // for the container and for bitrate overshoot. A file of exactly the limit passes.
        if (*size > maxShareSizeBytes) {
            failure = PrepError::tooLarge(*size);
            continue;
        }
        return {};
    }
    // Reached only when no attempt succeeded, so whatever lies at the path is a partial or
    // rejected file.
    QFile::remove(output);
    // Has to come before failure is dereferenced: a cancellation ahead of the first attempt leaves
    // it empty.
    if (cancelled && cancelled->load())
        return std::unexpected(
            PrepError::of(PrepError::Code::exportFailed, QStringLiteral("Export cancelled.")));
    return std::unexpected(*failure);
}

// Measuring the source first turns away an unreadable file before the tool is looked up, and
// provides the duration for bitrates, time limit and progress.
std::expected<PreparedShareVideo, FramboltShareServiceError>
ShareVideoPreparation::prepare(const QString& sourcePath, const QString& shareID,
                               const Progress& progress, const std::atomic<bool>* cancelled) const
{
    const QString output = copyPath(shareID);
    const auto source = measureShareVideo(sourcePath);
    if (!source)
        return std::unexpected(source.error());

    // The tool is looked up for every share; without it our own transcode writes the copy.
    if (const auto ffmpeg = m_options.ffmpeg()) {
        if (auto written = encodeWithFFmpeg(*ffmpeg, sourcePath, output, source->durationSeconds,
                                            progress, cancelled);
            !written)
            return std::unexpected(written.error());
    } else if (auto written = transcodeShareCopy(sourcePath, output, shareCopyByteBudgets[0],
                                                 progress, cancelled);
               !written) {
        QFile::remove(output);
        return std::unexpected(written.error());
    }

    // From here on a file exists or is expected, so each failure goes through this helper to
    // delete it.
    const auto failWith = [&output](PrepError error) {
        QFile::remove(output);
        return std::unexpected(std::move(error));
    };
    // The built-in transcode makes one pass and does not check its size, so the limit has to be
    // enforced here for both ways of writing.
    const auto size = copySize(output);
    if (!size)
        return failWith(size.error());
    if (*size > maxShareSizeBytes)
        return failWith(PrepError::tooLarge(*size));
    // The copy is measured itself, since scaling and the new frame rate can change its size and
    // duration from the source's.
    const auto copy = measureShareVideo(output);
    if (!copy)
        return failWith(copy.error());
    return PreparedShareVideo{output, *size, copy->durationSeconds, copy->width, copy->height};
}

// The returned function holds a copy of this object, so it stays usable after the original is
// destroyed. It passes no cancellation flag, so a started preparation runs to its end.
ShareVideoPreparer ShareVideoPreparation::preparer(QObject* context, Progress progress) const
{
    // Reports go to the application object, which outlives every worker, and are dropped on
    // the main thread once `context` is gone (a QPointer is only safe to test there).
    QPointer<QObject> receiver(context);
    // An empty progress stays empty instead of being wrapped, so that the encoders' own checks can
    // skip the reporting.
    auto deliverProgress = progress ? Progress([receiver, progress](double fraction) {
        invokeOnThreadOf(QCoreApplication::instance(), [receiver, progress, fraction] {
            if (receiver)
                progress(fraction);
        });
    })
                                    : Progress();
    return [self = *this, receiver, deliverProgress](
               const QString& sourcePath, const QString& shareID,
               std::function<void(std::expected<PreparedShareVideo, FramboltShareServiceError>)>
                   done) {
        // The copy holds its thread until the file is written: a thread of its own, so that
        // the pool keeps the threads Qt's image operations wait for.
        startLongRunningWork([self, receiver, deliverProgress, sourcePath, shareID,
                              done = std::move(done)]() mutable {
            auto result = self.prepare(sourcePath, shareID, deliverProgress);
            // The lambda is mutable because done and result are moved through it; each is used
            // once.
            invokeOnThreadOf(QCoreApplication::instance(), [receiver, done = std::move(done),
                                                            result = std::move(result)]() mutable {
                // If context is gone, done is not called. A failed preparation has already removed
                // its file, so only a successful copy has to be deleted.
                if (receiver) {
                    done(std::move(result));
                } else if (result) {
                    // Nobody waits for the copy any more.
                    QFile::remove(result->path);
                }
            });
        });
    };
}

} // namespace frambolt
