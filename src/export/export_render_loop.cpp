#include "export/export_render_loop.h"

#include "core/background_thread_priority.h"
#include "export/export_errors.h"
#include "export/export_frame_annotations.h"
#include "export/reader_frame_source.h"
#include "render/compositor/compositor_image_operations.h"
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

// A planned frame with its source pictures fetched, waiting for a worker.
struct PlannedExportFrame {
    int64_t index = 0;
    MediaTime time; // composition time, exact
    FetchedFrame frame;
};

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
        return exportError(kUndrawableLayerErrorCode,
                           QStringLiteral("The layer “%1” could not be drawn: %2")
                               .arg(layer, failure.error.message));
    }
    return std::nullopt;
}

} // namespace

std::expected<ExportRenderStats, ExportRenderFailure>
runExportRenderLoop(const ExportRenderInput& input, VideoExportRun& run,
                    const ExportFrameSink& sink, std::stop_token stop)
{
    ExportRenderStats stats;
    stats.workers = input.workers > 0 ? input.workers : defaultExportWorkerCount();
    stats.maxInFlight = 2 * stats.workers + 2;
    const int64_t count = std::max<int64_t>(input.frameCount, 0);
    // Each frame in flight holds at most one picture of each source file.
    FrameReaderOptions reading;
    reading.keptPictures = stats.maxInFlight + 1;
    // One thread decodes a 1080p30 stream at about ten times real time, more than an export
    // draws and encodes; frame threads beyond what a stream needs only take processor time
    // from the encoder (a fifth more for the decoding, about 1 % of a 1080p30 export's).
    reading.pixelsPerSecondPerThread = 1920.0 * 1080.0 * 30.0;
    reading.planarPictures = input.planarFrames && input.encoderPictures.has_value();
    std::shared_ptr<FrameSource> source =
        input.source
            ? input.source
            : std::make_shared<ReaderFrameSource>(reading, input.snapshot.settings.stageSize);

    std::mutex mutex;
    // Each waiting side has its own signal, so that a step wakes only the thread it lets go
    // on: a frame planned wakes one worker, a frame drawn the encoder, a frame encoded the
    // decode thread.
    std::condition_variable workReady;  // workers wait for `work` or its end
    std::condition_variable frameDrawn; // the encoder waits for its next frame in `finished`
    std::condition_variable slotFree;   // the decode thread waits for room in flight
    std::deque<PlannedExportFrame> work;
    std::map<int64_t, ExportRenderedFrame> finished; // the reorder buffer
    int inFlight = 0;
    std::atomic<int64_t> planarFrames = 0;
    bool aborted = false;
    bool decodeDone = false;
    std::optional<FeatureError> layerFailure; // a picture layer that could not be read

    auto abortAll = [&] {
        {
            std::lock_guard lock(mutex);
            aborted = true;
        }
        workReady.notify_all();
        frameDrawn.notify_all();
        slotFree.notify_all();
    };
    std::stop_callback onStop(stop, abortAll);
    std::stop_callback onRunStop(run.stopToken(), abortAll);

    std::jthread decoder([&] {
        for (int64_t index = 0; index < count; ++index) {
            {
                std::unique_lock lock(mutex);
                slotFree.wait(lock, [&] { return aborted || inFlight < stats.maxInFlight; });
                if (aborted)
                    return;
                ++inFlight;
                stats.peakInFlight = std::max(stats.peakInFlight, inFlight);
            }
            const MediaTime time = input.rate.frameTime(input.firstFrame + index);
            auto fetched = fetchFrame(input.snapshot, time.seconds(), *source);
            run.countStartRequest();
            for (const SourceFrameFailure& failure : fetched->failures)
                if (failure.need.role == SourceFrameRole::main)
                    run.countMissingMainSource(failure.need.sourceURL.fileName());
            if (auto undrawable = undrawableLayerError(input.snapshot, *fetched)) {
                {
                    std::lock_guard lock(mutex);
                    layerFailure = std::move(undrawable);
                }
                abortAll();
                return;
            }
            PlannedExportFrame frame{index, time, std::move(*fetched)};
            {
                std::lock_guard lock(mutex);
                work.push_back(std::move(frame));
            }
            workReady.notify_one();
        }
        {
            std::lock_guard lock(mutex);
            decodeDone = true;
        }
        workReady.notify_all();
    });

    std::vector<std::jthread> workers;
    for (int w = 0; w < stats.workers; ++w) {
        workers.emplace_back([&, w] {
            // The encoder's own threads (which its calls start on the calling thread) come
            // first: a frame thread of the encoder that wakes takes its processor back at
            // once, and the workers, with frames in flight to spare, draw in the time it
            // leaves. Shared evenly instead, a 1080p export takes about 7 % longer.
            runCurrentThreadInIdleTime();
            if (w == 0 && count > 0)
                prepareStageBackground(input);
            ExportFrameAnnotations annotations(input.instructions, input.incomingAnnotations);
            FrameRenderer renderer(source, input.pictures);
            renderer.setAnnotationPainter(annotations.painter());
            CanvasPool& canvases = renderer.canvases();
            std::optional<EncoderPictureConverter> converter;
            if (input.encoderPictures)
                converter.emplace(*input.encoderPictures);
            // What lies over a window drawn in planes: drawn here, laid over the planes, and
            // cleared again where it was drawn.
            QImage overlays;
            while (true) {
                PlannedExportFrame frame;
                {
                    std::unique_lock lock(mutex);
                    workReady.wait(lock, [&] { return aborted || !work.empty() || decodeDone; });
                    if (aborted || work.empty())
                        return;
                    frame = std::move(work.front());
                    work.pop_front();
                }
                run.countRenderCall();
                annotations.setFrameTime(frame.time);
                ExportRenderedFrame rendered;
                if (converter && frame.frame.plan.request.mainPlanes) {
                    const QSize stage = frame.frame.plan.request.stageSize;
                    if (overlays.size() != stage) {
                        overlays = QImage(stage, QImage::Format_ARGB32_Premultiplied);
                        overlays.fill(Qt::transparent);
                    }
                    auto drawable = converter->drawablePicture();
                    const auto drawnOver = drawable
                                               ? renderer.composePlanar(input.snapshot, frame.frame,
                                                                        drawable->target, overlays)
                                               : std::nullopt;
                    if (drawnOver) {
                        for (const QRect& part : *drawnOver) {
                            converter->layOverlay(drawable->target, overlays, part);
                            clearRect(overlays, part);
                        }
                        rendered.picture = std::move(drawable->picture);
                        planarFrames.fetch_add(1, std::memory_order_relaxed);
                    }
                }
                if (rendered.picture.isNull()) {
                    auto drawn = renderer.compose(input.snapshot, std::move(frame.frame));
                    rendered.image = finishedFrameImage(*drawn, &canvases);
                }
                // A frame that cannot be converted here goes on as an image: the encoder
                // converts it itself and reports what fails.
                if (converter && rendered.picture.isNull()) {
                    if (auto picture = converter->convert(rendered.image)) {
                        rendered.picture = std::move(*picture);
                        // Its memory is drawn into again by a later frame.
                        canvases.keep(std::exchange(rendered.image, QImage()));
                    }
                }
                {
                    std::lock_guard lock(mutex);
                    finished.emplace(frame.index, std::move(rendered));
                }
                frameDrawn.notify_one();
            }
        });
    }

    std::optional<ExportRenderFailure> failure;
    for (int64_t next = 0; next < count; ++next) {
        ExportRenderedFrame frame;
        {
            std::unique_lock lock(mutex);
            frameDrawn.wait(lock, [&] { return aborted || finished.contains(next); });
            if (aborted) {
                failure = ExportRenderFailure{true, {}};
                break;
            }
            auto found = finished.find(next);
            frame = std::move(found->second);
            finished.erase(found);
        }
        auto written = sink(frame, next);
        frame = {}; // its memory goes back to the workers' converters
        {
            std::lock_guard lock(mutex);
            --inFlight;
        }
        slotFree.notify_one();
        if (!written) {
            run.countFinishError();
            failure = ExportRenderFailure{false, written.error()};
            abortAll();
            break;
        }
        ++stats.frames;
        run.recordFinishedFrame();
    }
    if (failure && failure->cancelled)
        run.countCancelled();
    abortAll(); // lets the threads go when every frame is done, too
    decoder.join();
    workers.clear();
    stats.planarFrames = planarFrames.load();
    if (layerFailure)
        return std::unexpected(ExportRenderFailure{false, *layerFailure});
    if (stop.stop_requested() || run.isCancelled())
        return std::unexpected(ExportRenderFailure{true, {}});
    if (failure)
        return std::unexpected(*failure);
    return stats;
}

} // namespace frambolt
