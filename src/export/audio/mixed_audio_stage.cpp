/*
 * Gives a video export the sound file of one time range, or no path when sound is off or no track
 * holds a segment. The mix either runs here on the calling thread or is collected from an
 * AudioMixAhead started earlier. Both ways yield the same result type, so error mapping, removal
 * of a failed file and the closing report are shared.
 */
#include "export/audio/mixed_audio_stage.h"

#include "core/file_claim.h"
#include "export/audio/audio_only_export.h"
#include "export/reporting/export_errors.h"
#include "media/audio_mixer.h"

#include <QFile>

namespace frambolt {

int audioTrackCount(const ExportComposition& composition)
{
    // The main sound may be absent, and a track without segments does not count: an empty main
    // track with two filled overlays gives 2.
    int count = composition.mainAudio && !composition.mainAudio->segments.empty() ? 1 : 0;
    for (const ExportAudioTrack& track : composition.overlayAudio)
        count += track.segments.empty() ? 0 : 1;
    return count;
}

std::expected<std::optional<QString>, FeatureError> exportMixedAudioRange(
    const VideoExportContext& context, VideoExportRun& run, const ExportTimeRange& range,
    const QString& path, double progressStart, double progressEnd, const MixedAudioTexts& texts,
    std::optional<int> currentSegment, std::optional<int> totalSegments, AudioMixAhead* ahead)
{
    if (!context.job.soundEnabled())
        return std::nullopt;
    const int tracks = audioTrackCount(context.composition);
    if (tracks == 0) {
        run.log(texts.phase + QStringLiteral(": no audio tracks were available to mix"));
        return std::nullopt;
    }
    // With `ahead`, the mixing thread may already be writing to this path, so the file is cleared
    // only when the mix starts here.
    if (!ahead)
        discardWorkFile(path);
    run.log(QStringLiteral("%1: mixing %2 composition audio track%3 range=%4 into one output "
                           "audio track")
                .arg(texts.phase)
                .arg(tracks)
                .arg(tracks == 1 ? QString() : QStringLiteral("s"))
                .arg(formatExportTimeRange(range)));
    const double lo = std::min(progressStart, progressEnd);
    const double hi = std::max(progressStart, progressEnd);
    auto update = [&](double progress, const QString& phase, const QString& detail) {
        return EditorExportProgressUpdate{progress,       std::nullopt,  phase,       detail,
                                          currentSegment, totalSegments, std::nullopt};
    };
    run.report(update(lo, texts.phase, texts.detail));
    // The hook refers to `run` and is cleared right after the mix, before the result is examined,
    // so neither outcome leaves it installed.
    const ExportCancellation::Token token =
        run.activeCancellation().install([&run] { run.cancel(); });
    auto written = [&] {
        // No fractions arrive from a mix taken this way: progress stays at `lo` until the closing
        // report at `hi`.
        if (ahead)
            return ahead->take();
        const AudioMixer mixer(
            audioMixPlanForRange(audioMixPlan(context.composition), range.start, range.duration));
        return mixer.writeM4A(path, readerWriterAudioSettings(context.job.soundQuality()),
                              run.stopToken(), [&](double fraction) {
                                  run.report(
                                      update(lo + (hi - lo) * fraction, texts.phase, texts.detail));
                              });
    }();
    run.activeCancellation().clear(token);
    if (!written) {
        discardWorkFile(path);
        // Only a cancelled mix is told apart; each other mixer error becomes audioMixNotFinished
        // with one fixed sentence.
        if (written.error().code == MediaErrorCode::cancelled)
            return std::unexpected(exportError(ExportErrorCode::audioMixCancelled,
                                               QStringLiteral("Audio mix was cancelled.")));
        return std::unexpected(exportError(ExportErrorCode::audioMixNotFinished,
                                           QStringLiteral("Audio mix did not finish writing.")));
    }
    run.report(update(hi, texts.completionPhase, texts.completionDetail));
    run.log(texts.completionPhase + QStringLiteral(": ") + path);
    return path;
}

} // namespace frambolt
