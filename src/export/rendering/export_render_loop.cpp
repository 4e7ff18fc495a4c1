#include "export/rendering/export_render_loop.h"

#include "core/background_thread_priority.h"
#include "export/reporting/export_errors.h"
#include "export/rendering/export_frame_drawer.h"
#include "export/sources/reader_frame_source.h"
#include "render/backgrounds/stage_background.h"
#include "render/compositor/frame_snapshot_builder.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace frambolt {

namespace {

// Draws the static stage background of the range's first frame into the pictures' shared
// cache while the decode thread opens the source files, so the first frames do not wait for it.
void prepareStageBackground(const ExportRenderInput& input)
{
    if (!input.pictures)
        return;
    const double time = input.rate.frameTime(input.firstFrame).seconds();
    const FrameRequest request = planFrame(input.snapshot, time).request;
    if (backgroundMode(request.look) != EditorBackgroundMode::video)
        input.pictures->stageBackground(request);
}

} // namespace

int defaultExportWorkerCount()
{
    // The processors this process may run on, not all the machine has: a process held to
    // fewer (taskset, a container's CPU set) would otherwise start a worker, and keep two
    // frames in flight, for every processor it can never use.
    return std::max(QThread::idealThreadCount() - 1, 1);
}

namespace {

// A still picture of the frame (a picture segment, its incoming scene or a camera picture)
// that could not be read: the export ends naming the layer, for a frame drawn without it would
// show the background in its place. Videos that miss a frame go on, as the telemetry counts.
std::optional<FeatureError> undrawableLayerError(const FrameProjectSnapshot& snapshot,
                                                 const FetchedFrame& frame)
{
    for (const SourceFrameFailure& failure : frame.failures) {
        const QUrl& url = failure.need.sourceURL;
        const FrameSourceFacts* facts = snapshot.facts(url);
        if (facts ? facts->isVideo : isVideoSourceFile(url))
            continue;
        if (failure.need.role == SourceFrameRole::backgroundVideo ||
            failure.need.role == SourceFrameRole::transitionBackgroundVideo)
            continue;
        // The layer by its name on the timeline; the reason names its file.
        QString layer = url.fileName();
        std::optional<QUuid> clipID = frame.plan.screenClipID;
        const auto* incoming = frame.plan.sceneTransition ? &*frame.plan.sceneTransition : nullptr;
        if (failure.need.role == SourceFrameRole::camera)
            clipID = frame.plan.cameraClipID;
        else if (failure.need.role == SourceFrameRole::transitionMain && incoming)
            clipID = incoming->nextClipID;
        else if (failure.need.role == SourceFrameRole::transitionCamera && incoming)
            clipID = incoming->nextCameraClipID;
        for (const TimelineTrack& track : snapshot.timeline.tracks)
            for (const TimelineClip& clip : track.clips)
                if (clipID && clip.id == *clipID && !clip.name.isEmpty())
                    layer = clip.name;
        return exportError(ExportErrorCode::undrawableLayer,
                           QStringLiteral("The layer “%1” could not be drawn: %2")
                               .arg(layer, failure.error.message));
    }
    return std::nullopt;
}

} // namespace

namespace {

std::shared_ptr<FrameSource> exportFrameSource(const ExportRenderInput& input, int maxInFlight)
{
    if (input.source)
        return input.source;
    // Each frame in flight holds at most one picture of each source file.
    FrameReaderOptions reading;
    reading.keptPictures = maxInFlight + 1;
    // One thread decodes a 1080p30 stream at about ten times real time, more than an export
    // draws and encodes; frame threads beyond what a stream needs only take processor time
    // from the encoder (a fifth more for the decoding, about 1 % of a 1080p30 export's).
    reading.pixelsPerSecondPerThread = kRealTimeDecoderThreadPixelsPerSecond;
    reading.planarPictures = input.planarFrames && input.encoderPictures.has_value();
    return std::make_shared<ReaderFrameSource>(reading, input.snapshot.settings.stageSize);
}

// The state the loop's three sides share: the decode thread plans frames into `m_work`, the
// workers draw them into the reorder buffer `m_finished`, and the calling thread hands them to
// the sink in frame order. At most stats.maxInFlight frames are between planning and the sink.
class ExportRenderPipeline {
public:
    ExportRenderPipeline(const ExportRenderInput& input, VideoExportRun& run,
                         ExportRenderStats& stats)
        : m_input(input), m_run(run), m_stats(stats),
          m_count(std::max<int64_t>(input.frameCount, 0)),
          m_source(exportFrameSource(input, stats.maxInFlight))
    {
    }

    // Lets every side go: they stop at their next wait.
    void abortAll();
    // The decode thread: plans and fetches every frame in time order.
    void planFrames();
    // Render worker `worker` (0 draws the stage background first).
    void drawFrames(int worker);
    // The calling thread: every frame to the sink in frame order. Nullopt when all were taken.
    std::optional<ExportRenderFailure> encodeFrames(ExportFrameSink& sink);

    std::optional<FeatureError> layerFailure() const { return m_layerFailure; }
    int64_t planarFrames() const { return m_planarFrames.load(); }

private:
    bool waitForSlot();
    // False when the frame shows a picture layer that could not be read (the loop then ends).
    bool planFrame(int64_t index);
    std::optional<PlannedExportFrame> nextWork();
    std::optional<ExportRenderedFrame> nextFinished(int64_t index);
    void releaseSlot();

    const ExportRenderInput& m_input;
    VideoExportRun& m_run;
    ExportRenderStats& m_stats; // peakInFlight guarded by m_mutex until the threads are done
    const int64_t m_count;
    const std::shared_ptr<FrameSource> m_source;

    std::mutex m_mutex;
    // Each waiting side has its own signal, so that a step wakes only the thread it lets go
    // on: a frame planned wakes one worker, a frame drawn the encoder, a frame encoded the
    // decode thread.
    std::condition_variable m_workReady;   // workers wait for `m_work` or its end
    std::condition_variable m_frameDrawn;  // the encoder waits for its next frame in `m_finished`
    std::condition_variable m_slotFree;    // the decode thread waits for room in flight
    std::deque<PlannedExportFrame> m_work; // guarded by m_mutex
    std::map<int64_t, ExportRenderedFrame> m_finished; // the reorder buffer, guarded
    int m_inFlight = 0;                                // guarded by m_mutex
    bool m_aborted = false;                            // guarded by m_mutex
    bool m_planningDone = false;                       // guarded by m_mutex
    std::optional<FeatureError> m_layerFailure;        // guarded by m_mutex
    std::atomic<int64_t> m_planarFrames = 0;
};

void ExportRenderPipeline::abortAll()
{
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
    }
    m_workReady.notify_all();
    m_frameDrawn.notify_all();
    m_slotFree.notify_all();
}

void ExportRenderPipeline::planFrames()
{
    // Decoding runs in idle time like the drawing (see drawFrames): with frames in flight to
    // spare it keeps ahead of the workers, and the encoder's frame threads, which set the pace,
    // never wait for a processor it holds. In the encoder's time a 1080p30 export took about
    // 5 % longer.
    runCurrentThreadInIdleTime();
    for (int64_t index = 0; index < m_count; ++index) {
        if (!waitForSlot() || !planFrame(index))
            return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_planningDone = true;
    }
    m_workReady.notify_all();
}

bool ExportRenderPipeline::waitForSlot()
{
    std::unique_lock lock(m_mutex);
    m_slotFree.wait(lock, [&] { return m_aborted || m_inFlight < m_stats.maxInFlight; });
    if (m_aborted)
        return false;
    ++m_inFlight;
    m_stats.peakInFlight = std::max(m_stats.peakInFlight, m_inFlight);
    return true;
}

bool ExportRenderPipeline::planFrame(int64_t index)
{
    const MediaTime time = m_input.rate.frameTime(m_input.firstFrame + index);
    auto fetched = fetchFrame(m_input.snapshot, time.seconds(), *m_source);
    m_run.countStartRequest();
    for (const SourceFrameFailure& failure : fetched->failures)
        if (failure.need.role == SourceFrameRole::main)
            m_run.countMissingMainSource(failure.need.sourceURL.fileName());
    if (auto undrawable = undrawableLayerError(m_input.snapshot, *fetched)) {
        {
            std::lock_guard lock(m_mutex);
            m_layerFailure = std::move(undrawable);
        }
        abortAll();
        return false;
    }
    PlannedExportFrame frame{index, time, std::move(*fetched)};
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(frame));
    }
    m_workReady.notify_one();
    return true;
}

void ExportRenderPipeline::drawFrames(int worker)
{
    // The encoder's own threads (which its calls start on the calling thread) come first: a
    // frame thread of the encoder that wakes takes its processor back at once, and the
    // workers, with frames in flight to spare, draw in the time it leaves. Shared evenly
    // instead, a 1080p export takes about 7 % longer.
    runCurrentThreadInIdleTime();
    if (worker == 0 && m_count > 0)
        prepareStageBackground(m_input);
    ExportFrameDrawer drawer(m_input, m_source);
    while (auto frame = nextWork()) {
        m_run.countRenderCall();
        ExportRenderedFrame rendered = drawer.draw(*frame);
        {
            std::lock_guard lock(m_mutex);
            m_finished.emplace(frame->index, std::move(rendered));
        }
        m_frameDrawn.notify_one();
    }
    m_planarFrames.fetch_add(drawer.planarFrames(), std::memory_order_relaxed);
}

std::optional<PlannedExportFrame> ExportRenderPipeline::nextWork()
{
    std::unique_lock lock(m_mutex);
    m_workReady.wait(lock, [&] { return m_aborted || !m_work.empty() || m_planningDone; });
    if (m_aborted || m_work.empty())
        return std::nullopt;
    PlannedExportFrame frame = std::move(m_work.front());
    m_work.pop_front();
    return frame;
}

std::optional<ExportRenderFailure> ExportRenderPipeline::encodeFrames(ExportFrameSink& sink)
{
    for (int64_t next = 0; next < m_count; ++next) {
        std::optional<ExportRenderedFrame> frame = nextFinished(next);
        if (!frame)
            return ExportRenderFailure{true, {}};
        auto written = sink.take(*frame, next);
        frame.reset(); // its memory goes back to the workers' converters
        releaseSlot();
        if (!written) {
            m_run.countFinishError();
            abortAll();
            return ExportRenderFailure{false, written.error()};
        }
        ++m_stats.frames;
        m_run.recordFinishedFrame();
    }
    return std::nullopt;
}

std::optional<ExportRenderedFrame> ExportRenderPipeline::nextFinished(int64_t index)
{
    std::unique_lock lock(m_mutex);
    m_frameDrawn.wait(lock, [&] { return m_aborted || m_finished.contains(index); });
    if (m_aborted)
        return std::nullopt;
    auto found = m_finished.find(index);
    ExportRenderedFrame frame = std::move(found->second);
    m_finished.erase(found);
    return frame;
}

void ExportRenderPipeline::releaseSlot()
{
    {
        std::lock_guard lock(m_mutex);
        --m_inFlight;
    }
    m_slotFree.notify_one();
}

} // namespace

std::expected<ExportRenderStats, ExportRenderFailure>
runExportRenderLoop(const ExportRenderInput& input, VideoExportRun& run, ExportFrameSink& sink,
                    std::stop_token stop)
{
    ExportRenderStats stats;
    stats.workers = input.workers > 0 ? input.workers : defaultExportWorkerCount();
    stats.maxInFlight = 2 * stats.workers + 2;
    ExportRenderPipeline pipeline(input, run, stats);
    const auto abortAll = [&pipeline] { pipeline.abortAll(); };
    std::stop_callback onStop(stop, abortAll);
    std::stop_callback onRunStop(run.stopToken(), abortAll);

    std::jthread decoder([&pipeline] { pipeline.planFrames(); });
    std::vector<std::jthread> workers;
    for (int w = 0; w < stats.workers; ++w)
        workers.emplace_back([&pipeline, w] { pipeline.drawFrames(w); });

    const std::optional<ExportRenderFailure> failure = pipeline.encodeFrames(sink);
    if (failure && failure->cancelled)
        run.countCancelled();
    pipeline.abortAll(); // lets the threads go when every frame is done, too
    decoder.join();
    workers.clear();
    stats.planarFrames = pipeline.planarFrames();
    if (auto layerFailure = pipeline.layerFailure())
        return std::unexpected(ExportRenderFailure{false, *layerFailure});
    if (stop.stop_requested() || run.isCancelled())
        return std::unexpected(ExportRenderFailure{true, {}});
    if (failure)
        return std::unexpected(*failure);
    return stats;
}

} // namespace frambolt
