#include "export/export_render_loop.h"

#include "export/reader_frame_source.h"
#include "render/annotation_visibility.h"
#include "render/text/frame_annotations.h"
#include "render/compositor/frame_compositor.h"
#include "render/transitions/scene_transition_images.h"

#include <QPainter>

#include <algorithm>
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
    FramePlan plan;
    bool incomingReadable = true;
};

// An annotation picture placed on a transparent stage of `stageSize`.
QImage stageAnnotationPicture(const ExportAnnotationPicture& picture, QSize stageSize)
{
    if (picture.image.size() == stageSize && picture.origin.isNull())
        return picture.image;
    QImage stage(stageSize, QImage::Format_ARGB32_Premultiplied);
    stage.fill(Qt::transparent);
    QPainter painter(&stage);
    painter.drawImage(picture.origin, picture.image);
    return stage;
}

// The annotation picture of a slice at stage size, kept while consecutive frames share it.
class AnnotationStageCache {
public:
    void apply(FrameRequest& request, const ExportInstruction* instruction)
    {
        if (!instruction || !instruction->annotations)
            return;
        const auto picture = instruction->annotations->picture();
        if (!picture)
            return;
        if (picture.get() != m_source.get()) {
            m_source = picture;
            m_stage = stageAnnotationPicture(*picture, request.stageSize);
        }
        request.annotations = m_stage;
        request.backdropBlurs = picture->backdropBlurs;
    }

private:
    std::shared_ptr<const ExportAnnotationPicture> m_source;
    QImage m_stage;
};

// The incoming scene's annotations visible at its own time, drawn by the source that draws
// the slices' annotations, at rest as the request asks: what the preview draws there.
void applyIncomingSceneAnnotations(FrameRequest& incoming,
                                   const ExportAnnotationPictureSource& source,
                                   double timelineDuration)
{
    const std::vector<ZelAnnotation>& all = incoming.look.annotations;
    std::vector<ZelAnnotation> visible;
    for (const int index : scanVisibleAnnotationIndices(incoming.time, timelineDuration, all))
        visible.push_back(all[std::size_t(index)]);
    if (visible.empty())
        return;
    const auto picture =
        source.picture({incoming.stageSize, mediaWindowPlacement(incoming).windowRect,
                        std::move(visible), incoming.time, incoming.annotationsAtRest});
    if (!picture)
        return;
    incoming.annotations = stageAnnotationPicture(*picture, incoming.stageSize);
    incoming.backdropBlurs = picture->backdropBlurs;
}

} // namespace

FrameRequest exportFrameRequest(FramePlan& plan, const ExportInstruction* instruction)
{
    FrameRequest request = std::move(plan.request);
    AnnotationStageCache cache;
    cache.apply(request, instruction);
    return request;
}

int defaultExportWorkerCount()
{
    const int cores = int(std::thread::hardware_concurrency());
    return std::max(cores - 1, 1);
}

std::expected<ExportRenderStats, ExportRenderFailure>
runExportRenderLoop(const ExportRenderInput& input, VideoExportRun& run,
                    const ExportFrameSink& sink, std::stop_token stop)
{
    ExportRenderStats stats;
    stats.workers = input.workers > 0 ? input.workers : defaultExportWorkerCount();
    stats.maxInFlight = 2 * stats.workers + 2;
    const int64_t count = std::max<int64_t>(input.frameCount, 0);
    std::shared_ptr<FrameSource> source =
        input.source ? input.source : std::make_shared<ReaderFrameSource>();
    const double fps = std::max(input.fps, 1);
    const double timelineDuration = frameTimelineDuration(input.snapshot.timeline);

    std::mutex mutex;
    std::condition_variable changed; // any of the queues below moved
    std::deque<PlannedExportFrame> work;
    std::map<int64_t, ExportRenderedFrame> finished; // the reorder buffer
    int inFlight = 0;
    bool aborted = false;
    bool decodeDone = false;

    auto abortAll = [&] {
        std::lock_guard lock(mutex);
        aborted = true;
        changed.notify_all();
    };
    std::stop_callback onStop(stop, abortAll);
    std::stop_callback onRunStop(run.stopToken(), abortAll);

    std::jthread decoder([&] {
        for (int64_t index = 0; index < count; ++index) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return aborted || inFlight < stats.maxInFlight; });
                if (aborted)
                    return;
                ++inFlight;
                stats.peakInFlight = std::max(stats.peakInFlight, inFlight);
            }
            PlannedExportFrame frame;
            frame.index = index;
            frame.plan = planFrame(input.snapshot, double(input.firstFrame + index) / fps);
            run.countStartRequest();
            for (const SourceFrameNeed& need : frame.plan.needs) {
                auto picture = source->frame(need);
                if (picture) {
                    fillSourceFrame(frame.plan, need.role, std::move(*picture));
                    continue;
                }
                if (need.role == SourceFrameRole::main)
                    run.countMissingMainSource(need.sourceURL.fileName());
                else if (need.role == SourceFrameRole::transitionMain)
                    frame.incomingReadable = false;
            }
            std::lock_guard lock(mutex);
            work.push_back(std::move(frame));
            changed.notify_all();
        }
        std::lock_guard lock(mutex);
        decodeDone = true;
        changed.notify_all();
    });

    std::vector<std::jthread> workers;
    for (int w = 0; w < stats.workers; ++w) {
        workers.emplace_back([&] {
            FrameCompositor compositor(input.pictures);
            AnnotationStageCache annotations;
            std::optional<EncoderPictureConverter> converter;
            if (input.encoderPictures)
                converter.emplace(*input.encoderPictures);
            QImage canvas; // the last frame's memory once it was converted, drawn into again
            while (true) {
                PlannedExportFrame frame;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return aborted || !work.empty() || decodeDone; });
                    if (aborted || work.empty())
                        return;
                    frame = std::move(work.front());
                    work.pop_front();
                }
                run.countRenderCall();
                const ExportInstruction* instruction =
                    input.instructions ? input.instructions->instructionAt(
                                             MediaTime::fromSeconds(frame.plan.time, int32_t(fps)))
                                       : nullptr;
                FrameRequest request = std::move(frame.plan.request);
                annotations.apply(request, instruction);
                QImage image = compositor.compose(request, std::move(canvas));
                if (auto& transition = frame.plan.sceneTransition) {
                    if (frame.incomingReadable && input.incomingAnnotations)
                        applyIncomingSceneAnnotations(transition->incoming,
                                                      *input.incomingAnnotations, timelineDuration);
                    const QImage incoming = frame.incomingReadable
                                                ? compositor.compose(transition->incoming)
                                                : QImage();
                    image = composeSceneTransition(image, incoming, transition->style,
                                                   transition->progress);
                }
                ExportRenderedFrame rendered{std::move(image), {}};
                // A frame that cannot be converted here goes on as an image: the encoder
                // converts it itself and reports what fails.
                if (converter) {
                    if (auto picture = converter->convert(rendered.image)) {
                        rendered.picture = std::move(*picture);
                        canvas = std::exchange(rendered.image, QImage());
                    }
                }
                std::lock_guard lock(mutex);
                finished.emplace(frame.index, std::move(rendered));
                changed.notify_all();
            }
        });
    }

    std::optional<ExportRenderFailure> failure;
    for (int64_t next = 0; next < count; ++next) {
        ExportRenderedFrame frame;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return aborted || finished.contains(next); });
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
            changed.notify_all();
        }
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
    if (stop.stop_requested() || run.isCancelled())
        return std::unexpected(ExportRenderFailure{true, {}});
    if (failure)
        return std::unexpected(*failure);
    return stats;
}

} // namespace frambolt
