/*
 * Writes a stretch of a source's sound to a temporary m4a file, one worker thread per export, and
 * reports the outcome back through the exporter's event loop. The job list is touched only by the
 * exporter's own methods and the queued call, while the path and hand-over flag are shared with
 * the worker under the job's mutex. A written file belongs to the exporter until that queued call
 * runs; from then on the callback must deal with it.
 */
#include "editor/ai_jobs/ai_audio_export.h"

#include "core/main_thread_check.h"
#include "export/audio/audio_only_export.h"
#include "media/audio_reader.h"
#include "media/encoder.h"
#include "project/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

namespace frambolt {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;

FeatureError exportError(const AIAudioExportMessages& messages, int code, const QString& message)
{
    return FeatureError{messages.errorDomain, code, message};
}

// A domain of its own lets callers tell a cancellation from a failure.
FeatureError cancelled()
{
    return FeatureError{QString::fromLatin1(kAIAudioExportCancelledDomain), 1,
                        QStringLiteral("The audio export was cancelled.")};
}

// Replaces NaN and infinities, which std::max and llround would not turn into a usable position.
double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

QString aiAudioExportTemporaryPath(const QString& prefix)
{
    // The random UUID keeps exports with the same prefix from writing to one file.
    return QDir(QDir::tempPath())
        .filePath(prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                  QStringLiteral(".m4a"));
}

std::expected<void, FeatureError> writeAIAudioExport(const AIAudioExportStretch& stretch,
                                                     const QString& outputPath,
                                                     const AIAudioExportMessages& messages,
                                                     std::stop_token stop)
{
    const QString source = FileSystem::standardizedFileURL(stretch.sourceURL).toLocalFile();
    auto reader =
        AudioReader::open(source, AudioFormat{kSampleRate, kChannels, AudioSampleFormat::float32});
    if (!reader) {
        // Code 1 is kept for a source without sound; any other failure to open it gives code 2.
        if (reader.error().code == MediaErrorCode::noAudio)
            return std::unexpected(exportError(messages, 1, messages.missingAudioMessage));
        return std::unexpected(exportError(messages, 2, messages.preparationFailureMessage));
    }

    EncoderSettings settings;
    settings.path = outputPath;
    settings.container = ContainerFormat::m4a;
    settings.audio = readerWriterAudioSettings(EditorExportSoundQuality::medium);
    auto encoder = Encoder::create(settings);
    if (!encoder)
        return std::unexpected(exportError(messages, 3, encoder.error().message));

    // Sample positions, so that the pieces join without a gap or a rounding drift.
    const double start = std::max(finiteOr(stretch.sourceStartOffset, 0), 0.0);
    // At least 0.05 s, which is 2400 frames, so a zero or negative duration still gives a short
    // file.
    const double duration = std::max(finiteOr(stretch.duration, 0), 0.05);
    const int64_t first = std::llround(start * kSampleRate);
    const int64_t total = std::max<int64_t>(std::llround(duration * kSampleRate), 1);
    // Works in pieces of at most one second: 2.5 s is 120000 frames, read as 48000, 48000 and
    // 24000. A stop request is noticed between pieces, not during finish.
    for (int64_t done = 0; done < total;) {
        if (stop.stop_requested()) {
            (*encoder)->cancel();
            return std::unexpected(cancelled());
        }
        const int64_t count = std::min<int64_t>(kSampleRate, total - done);
        auto samples =
            (*reader)->read(MediaTime(first + done, kSampleRate), MediaTime(count, kSampleRate));
        if (!samples) {
            (*encoder)->cancel();
            return std::unexpected(exportError(messages, 3, samples.error().message));
        }
        // A frame is two 4-byte floats, so 8 bytes; the count comes from what was actually read.
        const int64_t frames = samples->size() / (kChannels * int(sizeof(float)));
        if (auto appended = (*encoder)->appendAudioSamples(
                reinterpret_cast<const float*>(samples->constData()), frames);
            !appended) {
            (*encoder)->cancel();
            return std::unexpected(exportError(messages, 3, appended.error().message));
        }
        // Advances by the frames asked for, so the loop ends even after a short read.
        done += count;
    }
    if (auto finished = (*encoder)->finish(); !finished) {
        QFile::remove(outputPath);
        const QString message = finished.error().message.isEmpty()
                                    ? QStringLiteral("Audio export failed.")
                                    : finished.error().message;
        return std::unexpected(exportError(messages, 3, message));
    }
    if (!QFileInfo::exists(outputPath))
        return std::unexpected(
            exportError(messages, 4, QStringLiteral("Audio export did not complete.")));
    return {};
}

// Held jointly by the exporter's list, the worker and the queued call, so it lives until the last
// of them lets go.
struct AIAudioExporter::Job {
    std::stop_source stop;
    std::thread worker;
    std::mutex mutex;                   // guards the two below
    std::optional<QString> writtenPath; // a file written and not yet handed over
    bool handedOver = false;
};

AIAudioExporter::AIAudioExporter(QObject* parent) : QObject(parent) {}

AIAudioExporter::~AIAudioExporter()
{
    // All jobs are told to stop before any is joined, so they wind down side by side instead of
    // one after another.
    for (const auto& job : m_jobs)
        job->stop.request_stop();
    for (const auto& job : m_jobs) {
        if (job->worker.joinable())
            job->worker.join();
        // Written but never handed over: nobody will delete it.
        std::lock_guard lock(job->mutex);
        // After the join the worker can no longer set the path, so this sees its final state.
        if (job->writtenPath && !job->handedOver)
            QFile::remove(*job->writtenPath);
    }
}

void AIAudioExporter::exportAudio(const AIAudioExportStretch& stretch, const QString& prefix,
                                  const AIAudioExportMessages& messages, Done done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto job = std::make_shared<Job>();
    m_jobs.push_back(job);
    const QString path = aiAudioExportTemporaryPath(prefix);
    // The queued call also uses job->worker, but it runs from this object's event loop, so not
    // before this assignment is done.
    job->worker = std::thread([this, job, stretch, messages, path, done = std::move(done)] {
        auto written = writeAIAudioExport(stretch, path, messages, job->stop.get_token());
        std::expected<QString, FeatureError> outcome = path;
        if (!written)
            outcome = std::unexpected(written.error());
        // Recorded before the call is posted: if the exporter is destroyed before that call runs,
        // its destructor finds the file here.
        if (written) {
            std::lock_guard lock(job->mutex);
            job->writtenPath = path;
        }
        // Safe while this thread runs: the destructor joins it before the object goes, and
        // Qt discards events posted to an object that is destroyed.
        QMetaObject::invokeMethod(
            this,
            [this, job, outcome, done] {
                {
                    std::lock_guard lock(job->mutex);
                    job->handedOver = true;
                }
                // Posting this call was the worker's last step, so the wait is short. The join is
                // required, as destroying a joinable std::thread ends the program.
                if (job->worker.joinable())
                    job->worker.join();
                // The captured pointer keeps the job alive past this. Erasing before the callback
                // leaves the list settled if the callback starts another export.
                std::erase(m_jobs, job);
                // Without a callback nobody would take the file, so it is deleted.
                if (done)
                    done(outcome);
                else if (outcome)
                    QFile::remove(*outcome);
            },
            Qt::QueuedConnection);
    });
}

void AIAudioExporter::exportAudioForRun(const AIAudioExportStretch& stretch, const QString& prefix,
                                        const AIAudioExportMessages& messages, RunSteps steps)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    exportAudio(stretch, prefix, messages,
                [steps = std::move(steps)](std::expected<QString, FeatureError> written) {
                    // Checked on delivery, since the run may have ended while the worker was
                    // writing. The file is then deleted and neither step is called.
                    if (!steps.isActive()) {
                        if (written)
                            QFile::remove(*written);
                        return;
                    }
                    if (!written)
                        return steps.failed(written.error().message);
                    steps.written(*written);
                });
}

} // namespace frambolt
