#include "export/audio/audio_only_export.h"
#include "export/audio/mixed_audio_stage.h"
#include "export/reporting/export_diagnostics.h"
#include "export/reporting/export_errors.h"
#include "export/video/export_stages.h"
#include "export/video/transcode_stage.h"
#include "media/media_probe.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace frambolt {

MuxStage::MuxStage(const VideoExportContext& context, VideoExportRun& run, const RangePlan& plan)
    : m_context(context), m_run(run), m_plan(plan)
{
    if (!plan.throughIntermediate || !context.job.soundEnabled())
        return;
    if (plan.segment) {
        const QFileInfo info(plan.request.outputPath);
        m_soundPath = info.dir().filePath(info.completeBaseName() + QStringLiteral(".m4a"));
    } else {
        m_soundFile.emplace(temporaryExportPath(QStringLiteral("audio"), QStringLiteral("m4a")));
        m_soundPath = m_soundFile->path();
    }
    if (plan.sound)
        m_ahead.emplace(*plan.sound, m_soundPath,
                        readerWriterAudioSettings(context.job.soundQuality()), run.stopToken());
}

std::expected<void, FeatureError> MuxStage::run()
{
    const RangePlan& plan = m_plan;
    if (!plan.segment) {
        if (auto diagnostics = exportedVideoDiagnostics(plan.moviePath))
            m_run.log(stageOneDiagnosticsLine(*diagnostics));
    }
    auto sound = mixedSound();
    if (!sound)
        return std::unexpected(sound.error());
    if (m_run.isCancelled())
        return std::unexpected(cancelledExportError());
    // Where no sound was mixed, the copy takes the sound's share of the bar too.
    const StageSpan span{sound->mixed ? plan.spans.c : plan.spans.b,
                         plan.request.progressEnd,
                         plan.texts.encodePhase,
                         plan.texts.encodeDetail,
                         plan.request.currentSegment,
                         plan.request.totalSegments};
    return transcodeStage(m_context, m_run, plan.muxLabel, plan.moviePath, sound->joinable,
                          plan.request.outputPath, span, transcodeStageCandidates(m_context));
}

// The range's sound, mixed ahead and waited for; none when the sound is off or silent.
std::expected<MuxStage::Sound, FeatureError> MuxStage::mixedSound()
{
    const RangePlan& plan = m_plan;
    if (!m_context.job.soundEnabled())
        return Sound{};
    const RangeTexts& t = plan.texts;
    auto mixed = exportMixedAudioRange(
        m_context, m_run, plan.request.range, m_soundPath, plan.spans.b, plan.spans.c,
        {t.mixPhase, t.mixDetail, t.mixedPhase, t.mixedDetail}, plan.request.currentSegment,
        plan.request.totalSegments, m_ahead ? &*m_ahead : nullptr);
    if (!mixed)
        return std::unexpected(mixed.error());
    if (!*mixed)
        return Sound{};
    auto joinable = joinableSound(**mixed);
    if (!joinable)
        return std::unexpected(joinable.error());
    return Sound{true, *joinable};
}

// The mixed sound the mux joins with the movie, when it holds anything.
std::expected<std::optional<QString>, FeatureError>
MuxStage::joinableSound(const QString& mixedPath)
{
    const RangePlan& plan = m_plan;
    auto movie = MediaProbe::probe(plan.moviePath);
    if (!movie || !movie->hasVideo)
        return std::unexpected(
            exportError(ExportErrorCode::renderedVideoNotJoinable,
                        plan.muxLabel + QStringLiteral(": unable to prepare rendered video for "
                                                       "mixed-audio encoding.")));
    auto sound = MediaProbe::probe(mixedPath);
    if (!sound || !sound->hasAudio)
        return std::nullopt;
    const double inserted = std::min(sound->durationSeconds, movie->durationSeconds);
    if (!(inserted > 0))
        return std::nullopt;
    m_run.log(QStringLiteral("%1: using one mixed audio track duration=%2 for %3")
                  .arg(plan.muxLabel, secondsText(inserted),
                       QFileInfo(plan.request.outputPath).fileName()));
    return mixedPath;
}

} // namespace frambolt
