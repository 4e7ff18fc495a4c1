#include "export/audio/mixed_audio_stage.h"
#include "export/formats/encoder_profiles.h"
#include "export/formats/export_profile.h"
#include "export/planning/export_instruction_planner.h"
#include "export/planning/segmented_export_plan.h"
#include "export/video/export_stages.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

RangeTexts rangeTexts(const RangeExportRequest& request, const ExportProfile& profile)
{
    RangeTexts t;
    if (!request.currentSegment) {
        t.preparePhase = QStringLiteral("Preparing frames");
        t.prepareDetail = QStringLiteral("Building compositor instructions for this export.");
        t.renderPhase = QStringLiteral("Rendering frames");
        t.renderDetail =
            QStringLiteral("Compositing video, camera, cursor, annotations, and audio.");
        t.mixPhase = QStringLiteral("Mixing final audio");
        t.mixDetail =
            QStringLiteral("Mixing all export audio into one web-compatible MP4 audio track.");
        t.mixedPhase = QStringLiteral("Mixed final audio");
        t.mixedDetail = QStringLiteral("The final MP4 will use one continuous audio track.");
        t.encodePhase = QStringLiteral("Encoding final MP4");
        t.encodeDetail =
            QStringLiteral("Transcoding the rendered movie into the final MP4 container.");
        return t;
    }
    const int n = *request.currentSegment;
    const int m = request.totalSegments.value_or(n);
    auto phase = [&](const char* verb) {
        return QStringLiteral("%1%2 of %3").arg(verb).arg(n).arg(m);
    };
    const QString writeDetail =
        QStringLiteral("Writing %1 in %2.")
            .arg(QFileInfo(request.outputPath).fileName(), kSegmentTempFolderText);
    t.preparePhase = phase("Preparing segment ");
    t.prepareDetail = QStringLiteral(
        "Building only this segment's compositor instructions to keep memory bounded.");
    t.renderPhase = phase("Rendering segment ");
    t.renderDetail = profile.rendersThroughIntermediate
                         ? QStringLiteral("Compositing this segment before saving it to %1.")
                               .arg(kSegmentTempFolderText)
                         : writeDetail;
    t.mixPhase = phase("Mixing audio segment ");
    t.mixDetail =
        QStringLiteral("Preparing one continuous audio track for this temporary segment.");
    t.mixedPhase = phase("Mixed audio segment ");
    t.mixedDetail = QStringLiteral("This segment will use one continuous audio track.");
    t.encodePhase = phase("Encoding segment ");
    t.encodeDetail = writeDetail;
    return t;
}

// The movie the encode stage writes, the profiles it tries and the span it reports over.
void planEncodedMovie(RangePlan& plan, const VideoExportContext& context)
{
    const VideoExportJob& job = context.job;
    const RangeExportRequest& request = plan.request;
    if (plan.throughIntermediate) {
        plan.intermediate = std::make_shared<const TemporaryFileGuard>(temporaryExportPath(
            QStringLiteral("intermediate"), containerProfile(kIntermediateContainer).extension));
        plan.moviePath = plan.intermediate->path();
        plan.movieContainer = kIntermediateContainer;
        plan.encodeCandidates =
            stagePresetCandidates(QStringLiteral("Stage 1"), kIntermediateContainer, job.format(),
                                  job.rate(), context.basePresets);
    } else {
        plan.moviePath = request.outputPath;
        plan.movieContainer = job.container();
        plan.movieCarriesSound = job.soundEnabled() && context.composition.hasAudio();
        plan.encodeCandidates = context.basePresets;
    }
    plan.encodeSpan = {
        plan.spans.a,           plan.throughIntermediate ? plan.spans.b : request.progressEnd,
        plan.texts.renderPhase, plan.texts.renderDetail,
        request.currentSegment, request.totalSegments};
    // A single-step format mixes its sound beside the frames; an intermediate movie's sound is
    // mixed ahead into a file of its own when there is any to mix.
    const bool mixed = plan.throughIntermediate
                           ? job.soundEnabled() && audioTrackCount(context.composition) > 0
                           : plan.movieCarriesSound;
    if (mixed)
        plan.sound = audioMixPlanForRange(audioMixPlan(context.composition), request.range.start,
                                          request.range.duration);
}

} // namespace

RangeProgressSpans rangeProgressSpans(double p0, double p1)
{
    RangeProgressSpans spans;
    spans.a = std::min(p0 + (p1 - p0) * 0.08, p1);
    // The MP4 render stage encodes every frame; the sound is mixed while it runs and stage 2
    // copies both streams into the final file (a new encode only where the copy fails), so
    // the frames take nearly all the time and the bar follows the frame count.
    spans.b = spans.a + (p1 - spans.a) * 0.94;
    spans.c = spans.b + (p1 - spans.b) * 0.18;
    return spans;
}

int64_t rangeFrameOffset(const ExportTimeRange& range, const ExportFrameRate& rate)
{
    const double framesPerSecond = rate.framesPerSecond();
    return std::max<int64_t>(
        0, int64_t(std::floor(std::max(range.start.seconds(), 0.0) * framesPerSecond)));
}

int64_t rangeFrameCount(const ExportTimeRange& range, const ExportFrameRate& rate)
{
    // A hair below whole frames counts as the whole frame (times are stored in 1/600 s).
    const double frames = std::max(range.duration.seconds(), 0.001) * rate.framesPerSecond();
    return std::max<int64_t>(1, int64_t(std::ceil(frames - 1e-6)));
}

std::expected<RangePlan, FeatureError> PlanStage::run(const RangeExportRequest& request)
{
    const VideoExportJob& job = m_context.job;
    RangePlan plan;
    plan.request = request;
    plan.segment = !request.stageLabelPrefix.isEmpty();
    const QString prefix = plan.segment ? request.stageLabelPrefix + QLatin1Char(' ') : QString();
    plan.encodeLabel = prefix + QStringLiteral("Stage 1");
    plan.muxLabel = prefix + QStringLiteral("Stage 2");
    // Composited into an intermediate movie first, then encoded with the mixed sound (MP4);
    // otherwise written straight into the output with its sound (MOV).
    plan.throughIntermediate = job.profile().rendersThroughIntermediate;
    plan.frameCount = rangeFrameCount(request.range, job.rate());
    plan.frameOffset = rangeFrameOffset(request.range, job.rate());
    plan.spans = rangeProgressSpans(request.progressStart, request.progressEnd);
    plan.texts = rangeTexts(request, job.profile());

    if (m_run.isCancelled())
        return std::unexpected(cancelledExportError());
    VideoExportRun& run = m_run;
    const ExportPlanningReporter reporter{
        [&run](const EditorExportProgressUpdate& u) { run.report(u); },
        [&run](const QString& line) { run.log(line); }};
    auto instructions = planExportInstructions(m_context.planning, m_context.composition,
                                               {request.range, request.progressStart, plan.spans.a,
                                                plan.texts.preparePhase, plan.texts.prepareDetail,
                                                request.currentSegment, request.totalSegments},
                                               m_context.pictures, reporter);
    if (!instructions)
        return std::unexpected(instructions.error());
    plan.instructions = std::make_shared<const ExportInstructionPlan>(std::move(*instructions));
    planEncodedMovie(plan, m_context);
    return plan;
}

} // namespace frambolt
