#pragma once

// One frame through the seam, start to finish: plan it, fetch its source pictures, compose
// it. render() does all three on the calling thread; a caller that fetches on a thread of its
// own (sources read in time order) plans and fetches with fetchFrame() there and composes
// with compose() on the renderer's thread. Every frame a renderer draws carries the plan it
// was drawn from.

#include "render/backgrounds/background_pictures.h"
#include "render/compositor/canvas_pool.h"
#include "render/compositor/frame_compositor.h"
#include "render/compositor/frame_plan.h"
#include "render/compositor/frame_source.h"
#include "render/editor_options.h"

#include <QImage>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace frambolt {

struct SourceFrameFailure {
    SourceFrameNeed need;
    FrameSourceError error;
};

// The incoming scene of a transition under way, composed on its own. Blending it with the
// outgoing frame by the transition's style is the transition drawing's job.
struct RenderedSceneTransition {
    ScreenSceneTransitionStyle style = ScreenSceneTransitionStyle::fade;
    double progress = 0;
    QImage incoming;
};

struct RenderedFrame {
    double time = 0;
    // The plan the frame was drawn from, its source pictures left out (the main picture's
    // size stays as `request.sourceSize`): what is where on the stage, for anyone who places
    // things over the picture without planning the frame again.
    std::shared_ptr<const FramePlan> plan;
    QImage image; // ARGB32 premultiplied, of the snapshot's stage size
    std::optional<RenderedSceneTransition> sceneTransition;
    // Sources that could not be read; the frame is drawn without them (the window shows its
    // placeholder or stays empty) and the caller decides whether to log or fail.
    std::vector<SourceFrameFailure> failures;
};

// The frame's finished picture, taken out of it: its image, or inside a scene transition the
// outgoing scene drawn over the incoming one by the transition's style (a null incoming scene
// blends into nothing). With `canvases` the blend is drawn into a picture of the pool, and
// both scenes go back to it.
QImage finishedFrameImage(RenderedFrame& frame, CanvasPool* canvases = nullptr);

enum class FrameRenderError { cancelled };

// A planned frame with its source pictures fetched, ready to compose.
struct FetchedFrame {
    FramePlan plan;
    // Sources that could not be read; the frame is drawn without them.
    std::vector<SourceFrameFailure> failures;
};

// Plans the frame at `time` and fetches every source picture it needs from `source`, in the
// plan's order. `stop` is checked before each fetch; a stopped fetch returns `cancelled`.
// Callable from any thread the source may be read on.
std::expected<FetchedFrame, FrameRenderError> fetchFrame(const FrameProjectSnapshot& snapshot,
                                                         double time, FrameSource& source,
                                                         std::stop_token stop = {});
// The same for a frame planned already.
std::expected<FetchedFrame, FrameRenderError> fetchFrame(FramePlan plan, FrameSource& source,
                                                         std::stop_token stop = {});

// The working annotations of the segment being edited, drawn in place of its stored ones
// while that segment is on the stage (the preview shows edits before they are stored).
struct LiveFrameAnnotations {
    QUuid ownerScreenClipID;
    std::vector<ZelAnnotation> annotations; // in drawing order

    bool operator==(const LiveFrameAnnotations&) const = default;
};

// Draws the annotations into a planned request (`annotations`, `backdropBlurs`) from the
// given list, in drawing order, for the snapshot the request was planned from.
using FrameAnnotationPainter =
    std::function<void(FrameRequest& request, const std::vector<ZelAnnotation>& annotations,
                       const FrameProjectSnapshot& snapshot)>;

// Thread contract: one instance per thread, like the FrameCompositor it owns; the frame
// source and the background pictures may be shared with other threads.
class FrameRenderer {
public:
    FrameRenderer(std::shared_ptr<FrameSource> source,
                  std::shared_ptr<BackgroundPictures> pictures);

    // Without a painter the requests keep whatever annotation picture planning gave them.
    void setAnnotationPainter(FrameAnnotationPainter painter)
    {
        m_annotations = std::move(painter);
    }

    // Blocks until the frame is done. `stop` is checked before each source is fetched and
    // before composing; a stopped render returns `cancelled` and draws nothing.
    std::expected<RenderedFrame, FrameRenderError>
    render(const FrameProjectSnapshot& snapshot, double time, std::stop_token stop = {},
           const LiveFrameAnnotations* live = nullptr);
    // The same for a frame planned from `snapshot` already (by a caller that needed its plan
    // anyway): it is not planned again.
    std::expected<RenderedFrame, FrameRenderError>
    render(const FrameProjectSnapshot& snapshot, FramePlan plan, std::stop_token stop = {},
           const LiveFrameAnnotations* live = nullptr);

    // Composes a frame planned and fetched from `snapshot` (by fetchFrame, on any thread):
    // annotations through the painter, the scene, and the incoming scene of a transition under
    // way. An incoming scene whose recording could not be read is composed for the preview
    // only (which shows its placeholder there); other targets leave `incoming` null and the
    // transition blends into nothing.
    std::expected<RenderedFrame, FrameRenderError>
    compose(const FrameProjectSnapshot& snapshot, FetchedFrame frame, std::stop_token stop = {},
            const LiveFrameAnnotations* live = nullptr);

    // compose() straight into planes where the compositor can (FrameCompositor::composePlanar;
    // never while a scene transition is under way): returns the part of `overlays` drawn on.
    // Nullopt otherwise, drawing nothing into `target`; `frame` is then composed by compose().
    std::optional<QRegion> composePlanar(const FrameProjectSnapshot& snapshot, FetchedFrame& frame,
                                         const PlanarTarget& target, QImage& overlays);

    // The pictures render() draws into when they are free again. A caller that renders frame
    // after frame keeps every picture here once it is done drawing on it; nothing is drawn
    // into a picture while anyone else holds it.
    CanvasPool& canvases() { return m_canvases; }

    // How long before a transition the preview prepares its incoming scene's drawing.
    static constexpr double kIncomingScenePreparationLead = 0.5;

private:
    void prepareIncomingScene(const FrameProjectSnapshot& snapshot, double time);

    std::shared_ptr<FrameSource> m_source;
    FrameAnnotationPainter m_annotations;
    CanvasPool m_canvases;
    FrameCompositor m_compositor;
    // The incoming scene of a transition has a look of its own: its own compositor keeps
    // both scenes' backgrounds and shadows cached instead of remaking them every frame.
    FrameCompositor m_incomingCompositor;
    std::optional<QUuid> m_preparedIncomingClipID; // of the last incoming scene prepared
};

} // namespace frambolt
