/*
 * Draws a frame in two stages: fetchFrame() walks the plan's needs and puts each picture into the
 * plan's requests, then compose() runs the annotation painter and draws the scene. Inside a
 * transition the incoming scene is drawn separately by a second compositor, and
 * finishedFrameImage() blends the two afterwards. A source that cannot be read is listed in the
 * failures and the frame goes on; only a stop ends it early. Ahead of a transition, the preview
 * also draws the incoming scene once to warm that second compositor.
 */
#include "render/compositor/frame_renderer.h"

#include "render/compositor/scene_transition_images.h"

#include <algorithm>
#include <utility>

namespace frambolt {

namespace {

// The plan as a finished frame carries it: the decoded pictures dropped, the main picture's
// size kept where the drawing looks for it.
std::shared_ptr<const FramePlan> carriedPlan(FramePlan plan)
{
    const auto strip = [](FrameRequest& request) {
        // Read before the picture is dropped below. A size already in the request wins; otherwise
        // a 1920×1080 picture leaves 1920×1080.
        if (!request.sourceSize && !request.mainFrame.isNull())
            request.sourceSize = QSizeF(request.mainFrame.size());
        request.mainFrame = QImage();
        request.mainPlanes.reset();
        request.backgroundVideoFrame = QImage();
        request.annotations = QImage();
        request.annotationsOrigin = {};
        request.backdropBlurs.clear();
        if (request.camera)
            request.camera->frame = QImage();
    };
    strip(plan.request);
    if (plan.sceneTransition)
        strip(plan.sceneTransition->incoming);
    return std::make_shared<const FramePlan>(std::move(plan));
}

// Whether a scene transition may be under way kIncomingScenePreparationLead after the plan's
// time. It cannot while the segment shown has no transition out of it and goes on past then.
bool transitionMayBeAhead(const FrameProjectSnapshot& snapshot, const FramePlan& plan)
{
    if (snapshot.settings.target != FrameRenderTarget::preview ||
        !snapshot.settings.sceneTransitions)
        return false;
    const std::optional<FrameClipTiming>& clip = plan.request.clip;
    if (!clip)
        return true;
    // A yes costs only one more planFrame(), which then decides for real, while a wrong no would
    // leave the scene unprepared. A clip from 10 s lasting 5 s answers yes from 14.5 s on (15 <=
    // 14.5 + 0.5); with `suppressOutro` it does so for its whole length.
    return clip->suppressOutro ||
           clip->startTime + clip->duration <=
               std::max(plan.time, 0.0) + FrameRenderer::kIncomingScenePreparationLead;
}

} // namespace

QImage finishedFrameImage(RenderedFrame& frame, CanvasPool* canvases)
{
    // Taking the pictures out leaves the frame without a hold on them, so the pool can draw into
    // them again once this call's own handles are gone.
    QImage image = std::exchange(frame.image, {});
    if (!frame.sceneTransition)
        return image;
    const QImage incoming = std::exchange(frame.sceneTransition->incoming, {});
    QImage blended = composeSceneTransition(image, incoming, frame.sceneTransition->style,
                                            frame.sceneTransition->progress, canvases);
    if (canvases) {
        canvases->keep(image);
        canvases->keep(incoming);
    }
    return blended;
}

std::expected<FetchedFrame, FrameRenderError> fetchFrame(const FrameProjectSnapshot& snapshot,
                                                         double time, FrameSource& source,
                                                         std::stop_token stop)
{
    return fetchFrame(planFrame(snapshot, time), source, stop);
}

std::expected<FetchedFrame, FrameRenderError> fetchFrame(FramePlan plan, FrameSource& source,
                                                         std::stop_token stop)
{
    FetchedFrame fetched{std::move(plan), {}};
    for (const SourceFrameNeed& need : fetched.plan.needs) {
        // A stop that comes during the last fetch goes unnoticed here; compose() checks once more
        // before it draws.
        if (stop.stop_requested())
            return std::unexpected(FrameRenderError::cancelled);
        auto picture = source.picture(need);
        if (!picture) {
            // The request keeps its null picture and the loop goes on: if only the camera of three
            // needs fails, two pictures are filled and one failure is listed.
            fetched.failures.push_back({need, std::move(picture.error())});
        } else if (picture->planes && need.role == SourceFrameRole::main) {
            // Left as planes because composePlanar() refuses a frame without them; compose() turns
            // them into pixels itself.
            fetched.plan.request.mainPlanes = std::move(picture->planes);
        } else if (picture->planes) {
            // Only the main window draws from planes.
            fillSourceFrame(fetched.plan, need.role, picture->planes->image());
        } else {
            fillSourceFrame(fetched.plan, need.role, std::move(picture->image));
        }
    }
    return fetched;
}

FrameRenderer::FrameRenderer(std::shared_ptr<FrameSource> source,
                             std::shared_ptr<BackgroundPictures> pictures)
    : m_source(std::move(source)), m_compositor(pictures), m_incomingCompositor(pictures)
{
}

std::expected<RenderedFrame, FrameRenderError>
FrameRenderer::render(const FrameProjectSnapshot& snapshot, double time, std::stop_token stop,
                      const LiveFrameAnnotations* live)
{
    auto fetched = fetchFrame(snapshot, time, *m_source, stop);
    if (!fetched)
        return std::unexpected(fetched.error());
    return compose(snapshot, std::move(*fetched), stop, live);
}

std::expected<RenderedFrame, FrameRenderError>
FrameRenderer::render(const FrameProjectSnapshot& snapshot, FramePlan plan, std::stop_token stop,
                      const LiveFrameAnnotations* live)
{
    auto fetched = fetchFrame(std::move(plan), *m_source, stop);
    if (!fetched)
        return std::unexpected(fetched.error());
    return compose(snapshot, std::move(*fetched), stop, live);
}

std::expected<RenderedFrame, FrameRenderError>
FrameRenderer::compose(const FrameProjectSnapshot& snapshot, FetchedFrame frame,
                       std::stop_token stop, const LiveFrameAnnotations* live)
{
    if (stop.stop_requested())
        return std::unexpected(FrameRenderError::cancelled);
    FramePlan& plan = frame.plan;
    RenderedFrame rendered;
    rendered.time = plan.time;
    rendered.failures = std::move(frame.failures);
    // Only the incoming recording counts. When just its camera or background video failed, the
    // incoming scene is still composed for every target.
    const bool incomingUnread =
        std::ranges::any_of(rendered.failures, [](const SourceFrameFailure& failure) {
            return failure.need.role == SourceFrameRole::transitionMain;
        });
    const bool composesIncoming =
        plan.sceneTransition &&
        (!incomingUnread || snapshot.settings.target == FrameRenderTarget::preview);
    if (m_annotations) {
        const bool showsLive = live && plan.screenClipID == live->ownerScreenClipID;
        // The live list replaces the stored one whole, and only while its owner is the segment
        // shown; without a screen clip the comparison is false. The incoming scene below is
        // painted from its stored list.
        m_annotations(plan.request, showsLive ? live->annotations : plan.request.look.annotations,
                      snapshot);
        if (composesIncoming)
            m_annotations(plan.sceneTransition->incoming,
                          plan.sceneTransition->incoming.look.annotations, snapshot);
    }
    if (plan.request.mainPlanes) {
        // The drawing in pixels takes the picture in pixels.
        plan.request.mainFrame = plan.request.mainPlanes->image();
        plan.request.mainPlanes.reset();
    }
    rendered.image = m_compositor.compose(plan.request, m_canvases.take(plan.request.stageSize));
    if (plan.sceneTransition) {
        const FrameRequest& incoming = plan.sceneTransition->incoming;
        rendered.sceneTransition = RenderedSceneTransition{
            plan.sceneTransition->style, plan.sceneTransition->progress,
            composesIncoming
                ? m_incomingCompositor.compose(incoming, m_canvases.take(incoming.stageSize))
                : QImage()};
        m_preparedIncomingClipID.reset(); // prepared again the next time one approaches
    } else if (transitionMayBeAhead(snapshot, plan)) {
        // Runs before the finished frame is returned, so the preparation adds to the time of this
        // one frame.
        prepareIncomingScene(snapshot, plan.time);
    }
    rendered.plan = carriedPlan(std::move(plan));
    return rendered;
}

std::optional<QRegion> FrameRenderer::composePlanar(const FrameProjectSnapshot& snapshot,
                                                    FetchedFrame& frame, const PlanarTarget& target,
                                                    QImage& overlays)
{
    FramePlan& plan = frame.plan;
    // Checked before the painter runs, so a frame turned away here reaches compose() unchanged.
    if (plan.sceneTransition || !plan.request.mainPlanes)
        return std::nullopt;
    if (m_annotations)
        m_annotations(plan.request, plan.request.look.annotations, snapshot);
    // If the compositor declines, the same frame goes on to compose(), where the painter runs on
    // this request a second time: a painter has to replace what it set before, not add to it.
    return m_compositor.composePlanar(plan.request, target, overlays);
}

void FrameRenderer::prepareIncomingScene(const FrameProjectSnapshot& snapshot, double time)
{
    // Only the preview draws frame after frame up to a transition.
    if (snapshot.settings.target != FrameRenderTarget::preview)
        return;
    // This plan's needs are not fetched, so the scene is drawn without its source pictures. For a
    // transition starting at 10 s, frames before 9.5 s find nothing here.
    const FramePlan ahead = planFrame(snapshot, time + kIncomingScenePreparationLead);
    // Prepares each approaching scene once. Without the id check, every frame of the last half
    // second would compose it again, about 15 times at 30 frames per second.
    if (!ahead.sceneTransition || ahead.sceneTransition->nextClipID == m_preparedIncomingClipID)
        return;
    // Its background and shadows are made now, while frames are cheap, so the transition's
    // first frame does not stall on them; the picture itself is thrown away.
    m_preparedIncomingClipID = ahead.sceneTransition->nextClipID;
    const FrameRequest& incoming = ahead.sceneTransition->incoming;
    m_canvases.keep(m_incomingCompositor.compose(incoming, m_canvases.take(incoming.stageSize)));
}

} // namespace frambolt
