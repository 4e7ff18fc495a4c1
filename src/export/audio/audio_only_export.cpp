/*
 * Turns an audio mix plan into one M4A file and maps the mixer's failures to numbered errors.
 * exportAudioOnlyComposition checks the length, inspects the sources and lengthens a very short
 * plan, then hands it to writeAudioOnlyMix, which runs the mixer and scales its fraction into a
 * progress range. AudioOnlyExportJob takes the same path on a worker, with its reporters wrapped
 * so that their calls are posted to the receiver. Over a whole export the progress goes 0.03,
 * 0.13, then from 0.18 to 0.96.
 */
#include "export/audio/audio_only_export.h"

#include "core/file_claim.h"
#include "export/reporting/export_errors.h"

#include "media/audio_mixer.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>

namespace frambolt {

namespace {

// The shortest length written, in seconds: a timeline of 0.04 s gives a file of 0.1 s.
constexpr double kMinimumExportSeconds = 0.1;

const QString kMixingPhase = QStringLiteral("Mixing audio");
const QString kMixingDetail = QStringLiteral("Combining the timeline audio into one M4A file.");

void report(const AudioOnlyExportReporters& reporters, double progress, const QString& phase,
            const QString& detail, std::optional<int> completedFrames = {})
{
    if (!reporters.progress)
        return;
    EditorExportProgressUpdate update;
    update.progress = progress;
    update.phase = phase;
    update.detail = detail;
    update.completedFrames = completedFrames;
    reporters.progress(update);
}

void log(const AudioOnlyExportReporters& reporters, const QString& line)
{
    if (reporters.log)
        reporters.log(QStringLiteral("Editor: ") + line);
}

// A plan can hold tracks that have no segments, so the number of tracks alone does not tell
// whether there is anything to mix.
bool hasSegments(const AudioMixPlan& plan)
{
    return std::any_of(plan.tracks.begin(), plan.tracks.end(),
                       [](const AudioMixTrack& track) { return !track.segments.empty(); });
}

} // namespace

FeatureError audioExportError(int code, const QString& ownMessage)
{
    // Indexed by the error code. The empty entry 0 puts the sentence of code 1 at index 1, so a
    // new sentence belongs at the end, with the array's size raised to match.
    static const std::array<const char*, 15> sentences{
        "",
        "Frambolt could not create the primary audio export track.",
        "No exportable timeline duration was found.",
        "No unmuted audio sources were found in this timeline.",
        "The audio export mix has no audio tracks.",
        "Frambolt could not prepare the audio mix reader.",
        "Frambolt could not prepare the audio mix writer.",
        "Audio export could not start writing.",
        "Audio export could not start reading.",
        "Audio export could not append audio.",
        "Audio export failed while reading audio.",
        "Audio export was cancelled.",
        "Audio export did not finish writing.",
        "Audio export was cancelled while writing.",
        "Audio export ended unexpectedly.",
    };
    // A code outside 1 to 14, such as 15 or -1, gets an empty sentence instead of reading outside
    // the array; the error still carries the code.
    const QString sentence = code > 0 && code < int(sentences.size())
                                 ? QString::fromUtf8(sentences[size_t(code)])
                                 : QString();
    return {QString::fromLatin1(kAudioExportErrorDomain), code,
            ownMessage.isEmpty() ? sentence : ownMessage};
}

AudioEncoderSettings readerWriterAudioSettings(EditorExportSoundQuality quality)
{
    AudioEncoderSettings settings;
    settings.sampleRate = 48000;
    settings.channels = 2;
    switch (quality) {
    case EditorExportSoundQuality::off: settings.bitRate = 0; break;
    case EditorExportSoundQuality::low: settings.bitRate = 96000; break;
    case EditorExportSoundQuality::medium: settings.bitRate = 160000; break;
    case EditorExportSoundQuality::high: settings.bitRate = 256000; break;
    }
    return settings;
}

EditorExportSoundQuality soundQuality(EditorExportAudioQuality quality)
{
    switch (quality) {
    case EditorExportAudioQuality::low: return EditorExportSoundQuality::low;
    case EditorExportAudioQuality::medium: return EditorExportSoundQuality::medium;
    case EditorExportAudioQuality::high: return EditorExportSoundQuality::high;
    }
    // Reached only by a value that matches none of the cases above.
    return EditorExportSoundQuality::high;
}

EditorExportProgressUpdate audioTimelineProgressUpdate(int index, int count)
{
    EditorExportProgressUpdate update;
    // Spreads the clips over 0.04 to 0.12: index 1 of 4 gives 0.25 * 0.08 + 0.04 = 0.06. A count
    // of 0 is divided by as 1.
    update.progress = double(index) / double(std::max(count, 1)) * 0.08 + 0.04;
    update.phase = QStringLiteral("Building audio timeline");
    update.detail =
        QStringLiteral("Adding screen audio timing %1 of %2.").arg(index + 1).arg(count);
    return update;
}

std::expected<void, FeatureError>
writeAudioOnlyMix(const AudioMixPlan& plan, const QString& path, EditorExportAudioFormat,
                  EditorExportAudioQuality quality, double progressStart, double progressEnd,
                  const AudioOnlyExportReporters& reporters, std::stop_token stop)
{
    if (!hasSegments(plan))
        return std::unexpected(audioExportError(4));
    // The bounds may come in either order; the reports start at the smaller one.
    const double lower = std::min(progressStart, progressEnd);
    const double upper = std::max(progressStart, progressEnd);
    report(reporters, lower, kMixingPhase, kMixingDetail);

    const AudioMixer mixer(plan);
    auto written = mixer.writeM4A(
        path, readerWriterAudioSettings(soundQuality(quality)), stop, [&](double fraction) {
            // std::clamp hands NaN back unchanged, because its comparisons with NaN are false, so
            // NaN is turned into 0 first. Between 0.18 and 0.96, a fraction of 0.5 is reported as
            // 0.57.
            const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
            report(reporters, lower + (upper - lower) * clamped, kMixingPhase, kMixingDetail);
        });
    if (!written) {
        // Done before the error is sorted by code, so that each branch below leaves no partial
        // output behind.
        discardWorkFile(path);
        const MediaError& error = written.error();
        switch (error.code) {
        case MediaErrorCode::cancelled: return std::unexpected(audioExportError(11));
        // A full disk and a missing folder are reported through exportError, not with a number of
        // the audio domain, so a caller has to look at the domain before it reads the code.
        case MediaErrorCode::diskFull:
            return std::unexpected(exportError(ExportErrorCode::diskFull, error.message));
        case MediaErrorCode::folderMissing:
            return std::unexpected(exportError(ExportErrorCode::outputFolderGone, error.message));
        case MediaErrorCode::decodeFailed:
            return std::unexpected(audioExportError(10, error.message));
        default: return std::unexpected(audioExportError(12, error.message));
        }
    }
    // The last argument sets completedFrames to 1, which the mixing reports leave unset.
    report(reporters, upper, QStringLiteral("Writing audio"),
           QStringLiteral("Finalizing the M4A file."), 1);
    log(reporters, QStringLiteral("Audio-only export wrote ") + path);
    return {};
}

std::expected<void, FeatureError>
exportAudioOnlyComposition(AudioMixPlan plan, const QString& path, EditorExportAudioFormat format,
                           EditorExportAudioQuality quality,
                           const AudioOnlyExportReporters& reporters, std::stop_token stop)
{
    report(reporters, 0.03, QStringLiteral("Collecting audio"),
           QStringLiteral("Loading timeline audio sources and clip timing."));
    const double end = plan.duration.isValid() ? plan.duration.seconds() : 0.0;
    // An invalid duration counts as 0 and fails here. Written as a negation, the test also refuses
    // a NaN length, which `end <= 0` would let through.
    if (!(end > 0))
        return std::unexpected(audioExportError(2));
    report(reporters, 0.13, QStringLiteral("Adding layered audio"),
           QStringLiteral("Adding standalone, cleaned, camera, and linked audio clips."));

    // Sources that cannot be read leave their slots silent; each is named once in the log.
    const AudioMixSourceReport sources = AudioMixer(plan).inspectSources();
    for (const AudioMixUnreadableSource& source : sources.unreadableSources)
        log(reporters, QStringLiteral("Audio-only export skipped %1: %2")
                           .arg(QFileInfo(source.sourcePath).fileName(), source.error.message));
    // Tested after the unreadable sources are logged, so that the log already names them when the
    // export ends with code 3.
    if (sources.segmentsWithSound < 1)
        return std::unexpected(audioExportError(3));
    // inspectSources is given no stop token, so a stop requested while it runs is noticed here,
    // before any writing begins.
    if (stop.stop_requested())
        return std::unexpected(audioExportError(11));

    // The first entry is the main track and the rest of the total counts as overlay: 3, 2 and 1
    // segments are logged as 3 main and 3 overlay.
    const auto& byTrack = sources.segmentsWithSoundByTrack;
    const int mainSegments = byTrack.empty() ? 0 : byTrack.front();
    const int overlaySegments = sources.segmentsWithSound - mainSegments;
    const double length = std::max(end, kMinimumExportSeconds);
    // Lengthened only after the check for an empty plan above; done earlier, a timeline of no
    // length would pass that check as 0.1 s.
    plan.duration = max(plan.duration, MediaTime::fromSeconds(kMinimumExportSeconds));
    log(reporters, QStringLiteral("Audio-only export prepared mainAudioSegments=%1 "
                                  "overlayAudioSegments=%2 duration=%3s")
                       .arg(mainSegments)
                       .arg(overlaySegments)
                       .arg(length, 0, 'f', 2));
    return writeAudioOnlyMix(plan, path, format, quality, 0.18, 0.96, reporters, stop);
}

AudioOnlyExportJob::AudioOnlyExportJob(AudioMixPlan plan, QString path,
                                       EditorExportAudioFormat format,
                                       EditorExportAudioQuality quality, QObject* receiver,
                                       AudioOnlyExportReporters reporters, Completion completion)
    : m_worker(receiver, [plan = std::move(plan), path = std::move(path), format, quality,
                          reporters = std::move(reporters), completion = std::move(completion)](
                             std::stop_token stop, const ExportWorker::Post& post) {
          // The wrappers capture by reference, which holds because the export call below blocks
          // until its last report. What they post copies the handler and its argument, since it
          // may run after this function has returned. An empty handler keeps its wrapper empty, so
          // report() and log() still skip it.
          AudioOnlyExportReporters posted;
          if (reporters.progress)
              posted.progress = [&](const EditorExportProgressUpdate& update) {
                  post([progress = reporters.progress, update] { progress(update); });
              };
          if (reporters.log)
              posted.log = [&](const QString& line) {
                  post([sink = reporters.log, line] { sink(line); });
              };
          // The plan captured by this non-mutable lambda is const, so it is copied into the
          // by-value parameter, which the callee may lengthen.
          auto result = exportAudioOnlyComposition(plan, path, format, quality, posted, stop);
          // Posted after the export has made its last report, for success and failure alike.
          if (completion)
              post([completion, result = std::move(result)] { completion(result); });
      })
{
}

} // namespace frambolt
