#include "render/compositor/frame_renderer.h"

namespace frambolt {

FrameRenderer::FrameRenderer(std::shared_ptr<FrameSource> source,
                             std::shared_ptr<BackgroundPictures> pictures)
    : m_source(std::move(source)), m_compositor(pictures), m_incomingCompositor(pictures)
{
}

std::expected<RenderedFrame, FrameRenderError>
FrameRenderer::render(const FrameProjectSnapshot& snapshot, double time, std::stop_token stop,
                      const LiveFrameAnnotations* live)
{
    FramePlan plan = planFrame(snapshot, time);
    RenderedFrame rendered;
    rendered.time = time;
    for (const SourceFrameNeed& need : plan.needs) {
        if (stop.stop_requested())
            return std::unexpected(FrameRenderError::cancelled);
        auto picture = m_source->frame(need);
        if (picture)
            fillSourceFrame(plan, need.role, std::move(*picture));
        else
            rendered.failures.push_back({need, std::move(picture.error())});
    }
    if (stop.stop_requested())
        return std::unexpected(FrameRenderError::cancelled);
    if (m_annotations) {
        const bool showsLive = live && plan.screenClipID == live->ownerScreenClipID;
        m_annotations(plan.request, showsLive ? live->annotations : plan.request.look.annotations,
                      snapshot);
        if (plan.sceneTransition)
            m_annotations(plan.sceneTransition->incoming,
                          plan.sceneTransition->incoming.look.annotations, snapshot);
    }
    rendered.image = m_compositor.compose(plan.request, m_canvases.take(plan.request.stageSize));
    if (plan.sceneTransition) {
        const FrameRequest& incoming = plan.sceneTransition->incoming;
        rendered.sceneTransition = RenderedSceneTransition{
            plan.sceneTransition->style, plan.sceneTransition->progress,
            m_incomingCompositor.compose(incoming, m_canvases.take(incoming.stageSize))};
        m_preparedIncomingClipID.reset(); // prepared again the next time one approaches
    } else {
        prepareIncomingScene(snapshot, time);
    }
    return rendered;
}

void FrameRenderer::prepareIncomingScene(const FrameProjectSnapshot& snapshot, double time)
{
    // Only the preview draws frame after frame up to a transition.
    if (snapshot.settings.target != FrameRenderTarget::preview)
        return;
    const FramePlan ahead = planFrame(snapshot, time + kIncomingScenePreparationLead);
    if (!ahead.sceneTransition || ahead.sceneTransition->nextClipID == m_preparedIncomingClipID)
        return;
    // Its background and shadows are made now, while frames are cheap, so the transition's
    // first frame does not stall on them; the picture itself is thrown away.
    m_preparedIncomingClipID = ahead.sceneTransition->nextClipID;
    const FrameRequest& incoming = ahead.sceneTransition->incoming;
    m_canvases.keep(m_incomingCompositor.compose(incoming, m_canvases.take(incoming.stageSize)));
}

} // namespace frambolt
