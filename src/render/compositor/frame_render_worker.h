#pragma once

// Renders frames through the seam on a thread of its own for a receiver on the main thread
// (the live preview): the latest request wins. A new request replaces one still waiting and
// cancels the one being drawn; a cancelled request's result is never delivered. Results
// arrive on the receiver's thread, in the order they were requested, with their time and
// generation.

#include "render/compositor/frame_renderer.h"

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace frambolt {

struct FrameRenderResult {
    std::uint64_t generation = 0; // as requested; the receiver drops what it no longer wants
    double time = 0;
    RenderedFrame frame;
};

// Thread contract: construct, call request()/cancel() and destroy on the receiver's thread.
// The receiver outlives the worker. Rendering runs on the worker's own thread; the handler
// runs on the receiver's thread and never after the worker is gone. The destructor cancels
// the frame being drawn and joins.
class FrameRenderWorker {
public:
    using ResultHandler = std::function<void(FrameRenderResult)>;

    // With `blendSceneTransitions` a frame inside a scene transition is delivered finished:
    // its image is the outgoing scene drawn over the incoming one by the transition's style
    // (the same drawing export uses), made on the worker's thread.
    FrameRenderWorker(std::shared_ptr<FrameSource> source,
                      std::shared_ptr<BackgroundPictures> pictures, QObject* receiver,
                      ResultHandler handler, FrameAnnotationPainter annotations = {},
                      bool blendSceneTransitions = false);
    ~FrameRenderWorker();
    FrameRenderWorker(const FrameRenderWorker&) = delete;
    FrameRenderWorker& operator=(const FrameRenderWorker&) = delete;

    // `live` replaces the stored annotations of the segment being edited.
    // `plan`: the frame planned from `snapshot` at `time` already, drawn without planning it
    // again; none: planned on the worker.
    void request(std::shared_ptr<const FrameProjectSnapshot> snapshot, double time,
                 std::uint64_t generation,
                 std::shared_ptr<const LiveFrameAnnotations> live = nullptr,
                 std::shared_ptr<const FramePlan> plan = nullptr);
    // Drops the waiting request and cancels the one being drawn.
    void cancel();

private:
    struct Request {
        std::shared_ptr<const FrameProjectSnapshot> snapshot;
        double time = 0;
        std::uint64_t generation = 0;
        std::shared_ptr<const LiveFrameAnnotations> live;
        std::shared_ptr<const FramePlan> plan;
    };

    void run(std::stop_token threadStop);
    void deliver(FrameRenderResult result);

    FrameRenderer m_renderer; // used on the worker thread only
    QObject* m_receiver;      // outlives the worker
    ResultHandler m_handler;
    bool m_blendSceneTransitions = false;
    // Main thread only: cleared by the destructor so queued deliveries become no-ops.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::optional<Request> m_pending; // guarded by m_mutex
    std::stop_source m_inFlight;      // guarded by m_mutex; of the request being drawn
    std::jthread m_thread;            // last: starts after everything it reads exists
};

} // namespace frambolt
