/*
 * Keeps one waiting request in a slot and draws it on a dedicated thread. request() overwrites the
 * slot, stops the drawing under way and wakes run(), which empties the slot, renders and hands the
 * result to deliver(). The slot and the current stop source change under one mutex, so a stop
 * reaches the older drawing and not the request replacing it.
 */
#include "render/compositor/frame_render_worker.h"
#include "core/thread_hand_off.h"

#include <utility>

namespace frambolt {

FrameRenderWorker::FrameRenderWorker(std::shared_ptr<FrameSource> source,
                                     std::shared_ptr<BackgroundPictures> pictures,
                                     QObject* receiver, ResultHandler handler,
                                     FrameAnnotationPainter annotations, bool blendSceneTransitions)
    : m_renderer(std::move(source), std::move(pictures)), m_receiver(receiver),
      m_handler(std::move(handler)), m_blendSceneTransitions(blendSceneTransitions),
      m_thread([this, annotations = std::move(annotations)](std::stop_token stop) mutable {
          m_renderer.setAnnotationPainter(std::move(annotations));
          run(stop);
      })
{
}

FrameRenderWorker::~FrameRenderWorker()
{
    *m_alive = false;
    // The thread's own stop token only ends the wait in run(); cancel() is what stops a drawing
    // under way. It also empties the slot: the wait returns true for a filled slot even after a
    // stop, and that frame would be drawn before the join.
    cancel();
    m_thread.request_stop();
    m_thread.join();
}

void FrameRenderWorker::request(std::shared_ptr<const FrameProjectSnapshot> snapshot, double time,
                                std::uint64_t generation,
                                std::shared_ptr<const LiveFrameAnnotations> live,
                                std::shared_ptr<const FramePlan> plan)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending =
            Request{std::move(snapshot), time, generation, std::move(live), std::move(plan)};
        m_inFlight.request_stop();
    }
    m_wake.notify_one();
}

void FrameRenderWorker::cancel()
{
    std::lock_guard lock(m_mutex);
    m_pending.reset();
    m_inFlight.request_stop();
}

void FrameRenderWorker::run(std::stop_token threadStop)
{
    while (true) {
        Request next;
        std::stop_token stop;
        {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait(lock, threadStop, [this] { return m_pending.has_value(); }))
                return;
            next = std::move(*m_pending);
            m_pending.reset();
            // A stop source stays stopped once asked, so each request taken gets a fresh one.
            m_inFlight = std::stop_source();
            stop = m_inFlight.get_token();
        }
        auto rendered =
            next.plan
                ? m_renderer.render(*next.snapshot, FramePlan(*next.plan), stop, next.live.get())
                : m_renderer.render(*next.snapshot, next.time, stop, next.live.get());
        if (!rendered)
            continue;
        // Every picture drawn here goes back to the renderer's pool once drawn: the next
        // frames are drawn into it as soon as the receiver has let it go.
        CanvasPool& canvases = m_renderer.canvases();
        // render() last looks at the stop before composing, so one that came while drawing is
        // caught here.
        if (stop.stop_requested()) {
            canvases.keep(rendered->image);
            if (rendered->sceneTransition)
                canvases.keep(rendered->sceneTransition->incoming);
            continue;
        }
        if (m_blendSceneTransitions && rendered->sceneTransition)
            rendered->image = finishedFrameImage(*rendered, &canvases);
        canvases.keep(rendered->image);
        deliver({next.generation, next.time, std::move(*rendered)});
    }
}

void FrameRenderWorker::deliver(FrameRenderResult result)
{
    // Captures no `this`, as the call may run after the worker is destroyed. A plain bool is
    // enough for the flag: the destructor writes it on the thread that reads it here.
    invokeOnThreadOf(m_receiver,
                     [alive = m_alive, handler = m_handler, result = std::move(result)]() mutable {
                         if (*alive && handler)
                             handler(std::move(result));
                     });
}

} // namespace frambolt
