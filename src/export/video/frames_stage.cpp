#include "export/video/export_stages.h"

namespace frambolt {

FramesStage::FramesStage(const VideoExportContext& context, VideoExportRun& run,
                         const RangePlan& plan)
    : m_context(context), m_run(run)
{
    const VideoExportJob& job = context.job;
    const RangeExportRequest& request = plan.request;
    run.configureRenderStage({plan.frameCount, plan.frameOffset, plan.encodeSpan.start,
                              plan.encodeSpan.end, plan.texts.renderPhase, plan.texts.renderDetail,
                              request.currentSegment, request.totalSegments},
                             job.size().width(), job.size().height());
    m_input.snapshot = context.planning.frames;
    m_input.snapshot.settings.target = FrameRenderTarget::exportVideo;
    m_input.instructions = plan.instructions;
    m_input.incomingAnnotations = context.pictures.annotations;
    m_input.pictures = context.pictures.backgroundPictures;
    m_input.rate = job.rate();
    m_input.firstFrame = plan.frameOffset;
    m_input.frameCount = plan.frameCount;
    m_input.workers = context.hooks.workers;
    m_input.planarFrames = context.hooks.planarFrames;
}

std::expected<ExportRenderStats, ExportRenderFailure>
FramesStage::run(const VideoEncoderSettings& encoder, ExportFrameSink& sink)
{
    m_input.source = m_context.hooks.makeFrameSource ? m_context.hooks.makeFrameSource() : nullptr;
    m_input.encoderPictures = encoder;
    return runExportRenderLoop(m_input, m_run, sink, m_run.stopToken());
}

} // namespace frambolt
