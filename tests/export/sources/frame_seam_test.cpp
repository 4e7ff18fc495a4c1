/*
 * Renders frames of a small generated project and compares them with requests composed by hand, so
 * that a mistake in turning project time into source time shows up as a wrong picture. The fixture
 * writes the media, then builds one immutable snapshot that its tests share. Some tests call the
 * renderer directly, for plans, older zooms, missing files and stops. Others go through the
 * worker, which draws in the background and hands results to a receiver's thread, so they have to
 * run the event loop before they look at what arrived.
 */
#include "export/sources/frame_source_probe.h"
#include "render/compositor/frame_snapshot_builder.h"
#include "export/sources/reader_frame_source.h"
#include "render/compositor/frame_render_worker.h"
#include "project/loaded_project_repair.h"
#include "project/zoom_keyframe_migration.h"
#include "render/zoom_keyframes.h"

#include "media/frame_reader.h"

#include "support/event_loop_waits.h"
#include "support/image_compare.h"
#include "support/media_generator.h"
#include "support/render_test_helpers.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

namespace frambolt {
namespace {

constexpr QSize kStage(640, 360);

// Used both for the project and for the request written by hand, so that the two can differ only
// in timing and pictures, not in style.
ZelEditorState seamLook()
{
    ZelEditorState look;
    look.canvasRatioRawValue = "16:9";
    look.backgroundModeRawValue = "Color";
    look.backgroundColor = RGBAColorData::fromQColor(QColor(40, 90, 160));
    look.paddingAmount = 80;
    look.cornerRadius = 20;
    look.shadowStrength = 30;
    return look;
}

// Offset is where in the source the clip begins and rate how fast it plays: at clip time t the
// source stands at offset + t × rate. Each call makes a new id, so the fixture keeps its clips to
// compare ids later.
TimelineClip clip(const QString& path, double start, double duration, double offset, double rate)
{
    TimelineClip c;
    c.id = QUuid::createUuid();
    c.sourceURL = QUrl::fromLocalFile(path);
    c.startTime = start;
    c.duration = duration;
    c.sourceStartOffset = offset;
    c.zoomPlaybackRate = rate;
    return c;
}

// Opens its own reader on each call and bypasses the frame source under test, so that the expected
// pictures do not depend on it.
QImage decodedAt(const QString& path, double seconds)
{
    auto reader = FrameReader::open(path);
    EXPECT_TRUE(reader);
    auto frame = (*reader)->frameAt(MediaTime::fromSeconds(seconds));
    EXPECT_TRUE(frame);
    return frame ? frame->image : QImage();
}

// A project of generated media: a 320×240 recording of 8 s shown from 0.5 s at double speed
// for 0–4 s, and a 160×120 camera recording shown over 1–3 s from 0.5 s into it.
class FrameSeam : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_screenPath = m_dir.filePath("screen.mp4");
        m_cameraPath = m_dir.filePath("camera.mp4");
        test::GeneratedVideo screen;
        screen.seconds = 8;
        screen.withAudio = false;
        ASSERT_TRUE(test::generateVideo(m_screenPath, screen));
        test::GeneratedVideo camera;
        camera.width = 160;
        camera.height = 120;
        camera.seconds = 4;
        camera.withAudio = false;
        ASSERT_TRUE(test::generateVideo(m_cameraPath, camera));

        ZelProjectFile project;
        project.sourceURL = QUrl::fromLocalFile(m_screenPath);
        project.editorState = seamLook();
        TimelineProject timeline = TimelineProject::empty(QStringLiteral("seam"));
        m_screenClip = clip(m_screenPath, 0, 4, 0.5, 2);
        timeline.append(m_screenClip, TimelineTrackKind::screen);
        m_cameraClip = clip(m_cameraPath, 1, 2, 0.5, 1);
        timeline.append(m_cameraClip, TimelineTrackKind::camera);
        project.timeline = timeline;

        FrameRenderSettings settings;
        settings.stageSize = kStage;
        // The sources are probed here, while both files exist. A test may delete one afterwards
        // and still have a snapshot that plans to use it.
        m_snapshot = std::make_shared<const FrameProjectSnapshot>(
            buildFrameProjectSnapshot(project, settings, probedSourceFacts));
    }

    // The request for 2.5 s written out by hand: the recording at 0.5 + 2.5 × 2 = 5.5 s and
    // the camera at 0.5 + (2.5 − 1) = 2 s.
    FrameRequest handRequest(double screenSeconds = 5.5) const
    {
        // The source offsets appear nowhere in the request; they matter only for choosing which
        // pictures are decoded. Passing another time for the recording gives the same layout with
        // the wrong picture.
        FrameRequest request;
        request.stageSize = kStage;
        request.target = FrameRenderTarget::exportVideo;
        request.time = 2.5;
        request.sceneTime = 2.5;
        request.look = seamLook();
        FrameClipTiming timing;
        timing.startTime = 0;
        timing.duration = 4;
        timing.zoomPlaybackRate = 2;
        request.clip = timing;
        request.mainFrame = decodedAt(m_screenPath, screenSeconds);
        request.sourceSize = QSizeF(320, 240);
        FrameClipTiming cameraTiming;
        cameraTiming.startTime = 1;
        cameraTiming.duration = 2;
        // The camera clip has its own timing but the project's look, as neither clip is given a
        // look of its own.
        request.camera = FrameCamera{cameraTiming, seamLook(), decodedAt(m_cameraPath, 2.0)};
        return request;
    }

    QTemporaryDir m_dir;
    QString m_screenPath;
    QString m_cameraPath;
    TimelineClip m_screenClip;
    TimelineClip m_cameraClip;
    std::shared_ptr<const FrameProjectSnapshot> m_snapshot;
};

TEST_F(FrameSeam, FrameAtTwoAndAHalfSecondsEqualsTheRequestComposedByHand)
{
    ASSERT_TRUE(m_snapshot->facts(QUrl::fromLocalFile(m_screenPath)));
    FrameRenderer renderer(std::make_shared<ReaderFrameSource>(), test::shippedPictures());
    auto rendered = renderer.render(*m_snapshot, 2.5);
    ASSERT_TRUE(rendered);
    // Unreadable sources do not make a render fail, so a result alone does not show that both
    // pictures were found. The empty list does.
    EXPECT_TRUE(rendered->failures.empty());
    EXPECT_EQ(rendered->image.size(), kStage);

    FrameCompositor compositor(test::shippedPictures());
    const QImage expected = compositor.compose(handRequest());
    QString why;
    EXPECT_TRUE(test::imagesMatch(rendered->image, expected, 2, 45, &why)) << why.toStdString();

    // The comparison sees the source time: the recording at 2.5 s is another picture.
    const QImage unscaled = compositor.compose(handRequest(2.5));
    EXPECT_FALSE(test::imagesMatch(rendered->image, unscaled, 2, 45));
}

// A frame planned by its caller is drawn from that plan, not planned again, and comes out as
// the frame rendered from the time; every frame carries its plan without its pictures, with
// the recording's size kept for placing things over it.
TEST_F(FrameSeam, AFramePlannedOnceIsDrawnFromItsPlanAndCarriesIt)
{
    FrameRenderer renderer(std::make_shared<ReaderFrameSource>(), test::shippedPictures());
    auto fromTime = renderer.render(*m_snapshot, 2.5);
    ASSERT_TRUE(fromTime);
    const FramePlan plan = planFrame(*m_snapshot, 2.5);
    // Read after the plan is made and before it is drawn, so that any planning inside render()
    // would raise the count.
    const std::uint64_t plansBefore = plannedFrameCount();
    auto fromPlan = renderer.render(*m_snapshot, plan);
    ASSERT_TRUE(fromPlan);
    EXPECT_EQ(plannedFrameCount(), plansBefore); // an export frame never looks ahead either
    EXPECT_TRUE(test::imagesMatch(fromPlan->image, fromTime->image, 0, 99));

    ASSERT_TRUE(fromPlan->plan);
    const FramePlan& carried = *fromPlan->plan;
    EXPECT_EQ(carried.screenClipID, m_screenClip.id);
    EXPECT_EQ(carried.cameraClipID, m_cameraClip.id);
    // The pictures are dropped from the plan that travels with the frame, so keeping it does not
    // keep decoded images alive.
    EXPECT_TRUE(carried.request.mainFrame.isNull());
    ASSERT_TRUE(carried.request.camera);
    EXPECT_TRUE(carried.request.camera->frame.isNull());
    EXPECT_EQ(carried.request.sourceSize, QSizeF(320, 240));
    // The window is placed from the recording's size alone: the carried plan has no picture, the
    // request by hand has one, and both give the same rectangle.
    EXPECT_EQ(mediaWindowRect(carried.request), mediaWindowRect(handRequest()));
}

// The older single zoom of the project's look becomes keyframes once, when the project is
// read: the segment drawn in that look shows the zoom as it did when every snapshot converted
// the look for it, and the snapshot converts nothing.
TEST_F(FrameSeam, TheOlderSingleZoomIsConvertedWhenTheProjectIsRead)
{
    // The clip has no look of its own, so it is drawn in the project's, and that is where the zoom
    // of 180 percent is set.
    ZelProjectFile project;
    project.sourceURL = QUrl::fromLocalFile(m_screenPath);
    project.editorState = seamLook();
    project.editorState.mediaZoomPercent = 180;
    project.editorState.mediaZoomAnchorX = 0.3;
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("zoom"));
    timeline.append(m_screenClip, TimelineTrackKind::screen);
    project.timeline = timeline;
    FrameRenderSettings settings;
    settings.stageSize = kStage;
    EXPECT_TRUE(buildFrameProjectSnapshot(project, settings, probedSourceFacts)
                    .projectLook.mediaZoomKeyframes.empty()); // drawing converts nothing
    // Reading the project returns a look and a timeline that belong together, so both are put into
    // the opened project.
    const LoadedProjectTimeline loaded = resolvedTimelineForLoadedProject(project);
    ZelProjectFile opened = project;
    opened.editorState = loaded.look;
    opened.timeline = loaded.timeline;
    const FrameProjectSnapshot legacy =
        buildFrameProjectSnapshot(opened, settings, probedSourceFacts);
    const auto screen =
        std::ranges::find(legacy.timeline.tracks, TimelineTrackKind::screen, &TimelineTrack::kind);
    // Fatal, since the iterator is dereferenced next.
    ASSERT_NE(screen, legacy.timeline.tracks.end());
    ASSERT_EQ(screen->clips.size(), 1u);
    EXPECT_FALSE(screen->clips.front().editorState); // still drawn in the project's look
    ASSERT_EQ(legacy.projectLook.mediaZoomKeyframes.size(), 1u);
    EXPECT_EQ(legacy.projectLook.mediaZoomKeyframes.front().zoomPercent, 180);

    // The look as each snapshot converted it for the segment before.
    ZelProjectFile keyed = project;
    // The conversion needs a length to lay the keyframes over, which is taken from the clip. The
    // copied look keeps its single zoom values beside the new keyframes.
    keyed.editorState.mediaZoomKeyframes = migratedZoomKeyframes(
        project.editorState,
        zoomReferenceDuration(m_screenClip.duration, m_screenClip.zoomReferenceDuration));
    const FrameProjectSnapshot converted =
        buildFrameProjectSnapshot(keyed, settings, probedSourceFacts);
    FrameRenderer renderer(std::make_shared<ReaderFrameSource>(), test::shippedPictures());
    auto fromLegacy = renderer.render(legacy, 2.5);
    auto fromKeyframes = renderer.render(converted, 2.5);
    ASSERT_TRUE(fromLegacy && fromKeyframes);
    EXPECT_TRUE(test::imagesMatch(fromLegacy->image, fromKeyframes->image, 0, 99));
    // The fixture's snapshot has no zoom. Without this check, two renders that both ignored the
    // zoom would match and pass.
    EXPECT_FALSE(
        test::imagesMatch(fromLegacy->image, renderer.render(*m_snapshot, 2.5)->image, 2, 45));
}

TEST_F(FrameSeam, MissingSourceIsReportedAndTheFrameStillDrawn)
{
    // Built before the file is removed, because handRequest() decodes the camera picture from it.
    // Only the picture is then cleared; the camera's timing and look stay, as they do in the plan.
    FrameRequest withoutCamera = handRequest();
    withoutCamera.camera->frame = QImage();
    ASSERT_TRUE(QFile::remove(m_cameraPath));

    FrameRenderer renderer(std::make_shared<ReaderFrameSource>(), test::shippedPictures());
    auto rendered = renderer.render(*m_snapshot, 2.5);
    ASSERT_TRUE(rendered);
    // A single failure, the camera's: the recording is still read and drawn.
    ASSERT_EQ(rendered->failures.size(), 1u);
    EXPECT_EQ(rendered->failures.front().need.role, SourceFrameRole::camera);
    EXPECT_FALSE(rendered->failures.front().error.message.isEmpty());
    FrameCompositor compositor(test::shippedPictures());
    EXPECT_TRUE(test::imagesMatch(rendered->image, compositor.compose(withoutCamera), 2, 45));
}

TEST_F(FrameSeam, StoppedRenderDrawsNothing)
{
    FrameRenderer renderer(std::make_shared<ReaderFrameSource>(), test::shippedPictures());
    std::stop_source stop;
    // The stop is requested before the render begins, so the result does not depend on timing.
    // Being stopped is an error of the whole render, unlike a missing source, which is listed
    // beside a finished image.
    stop.request_stop();
    auto rendered = renderer.render(*m_snapshot, 2.5, stop.get_token());
    ASSERT_FALSE(rendered);
    EXPECT_EQ(rendered.error(), FrameRenderError::cancelled);
}

// The real reader behind a gate: the first fetch waits until the test opens it, so a
// request is certainly in flight when the next one comes.
class GatedFrameSource final : public FrameSource {
public:
    std::expected<QImage, FrameSourceError> frame(const SourceFrameNeed& need) override
    {
        {
            // The lock covers only the gate and is released before the read, so a slow decode
            // never holds up the test's calls. The first fetch marks its arrival, wakes the test
            // and sleeps until open(); later ones find the mark set and go straight through.
            std::unique_lock lock(m_mutex);
            if (!m_entered) {
                m_entered = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_open; });
            }
        }
        return m_reader.frame(need);
    }
    void waitUntilEntered()
    {
        std::unique_lock lock(m_mutex);
        // Waiting on the flag, not on the notification alone, makes the order irrelevant: if the
        // fetch arrived first, this returns at once.
        m_changed.wait(lock, [this] { return m_entered; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        // One condition variable serves both directions, so everyone is woken and each waiter
        // checks its own flag.
        m_changed.notify_all();
    }

private:
    ReaderFrameSource m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

TEST_F(FrameSeam, LatestRequestWinsAndTheCancelledNeverArrives)
{
    // Receiver and results are declared before the worker and so are destroyed after it; its
    // callback refers to both.
    QObject receiver;
    std::vector<FrameRenderResult> results;
    auto source = std::make_shared<GatedFrameSource>();
    FrameRenderWorker worker(source, test::shippedPictures(), &receiver,
                             [&](FrameRenderResult result) {
                                 EXPECT_EQ(QThread::currentThread(), receiver.thread());
                                 results.push_back(std::move(result));
                             });

    worker.request(m_snapshot, 1.0, 1);
    // Without this wait the worker might not have begun the first request when the next two come,
    // and nothing would be cancelled in flight.
    source->waitUntilEntered();
    worker.request(m_snapshot, 2.0, 2); // cancels the first, then is replaced while waiting
    worker.request(m_snapshot, 2.5, 3);
    source->open();

    ASSERT_TRUE(test::waitFor([&] { return !results.empty(); }));
    // Runs the event loop a little longer, so that a result wrongly delivered for request 1 or 2
    // would be counted below.
    test::settle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front().generation, 3u);
    EXPECT_EQ(results.front().time, 2.5);

    FrameCompositor compositor(test::shippedPictures());
    QString why;
    EXPECT_TRUE(test::imagesMatch(results.front().frame.image, compositor.compose(handRequest()), 2,
                                  45, &why))
        << why.toStdString();

    // A later request after an idle spell is drawn too.
    worker.request(m_snapshot, 2.5, 4);
    ASSERT_TRUE(test::waitFor([&] { return results.size() == 2; }));
    EXPECT_EQ(results.back().generation, 4u);
}

// Frames the receiver holds are never drawn into again; frames it has let go are, instead of
// new memory.
TEST_F(FrameSeam, HeldFramesStayAsDeliveredAndLetGoFramesAreDrawnIntoAgain)
{
    QObject receiver;
    std::vector<FrameRenderResult> results;
    FrameRenderWorker worker(
        std::make_shared<ReaderFrameSource>(), test::shippedPictures(), &receiver,
        [&](FrameRenderResult result) { results.push_back(std::move(result)); });
    // Waits for each frame before the next is requested, since a newer request would cancel the
    // one before. The image returned shares its pixels with the one kept in results.
    const auto drawAt = [&](double time) {
        const std::size_t before = results.size();
        worker.request(m_snapshot, time, before + 1);
        EXPECT_TRUE(test::waitFor([&] { return results.size() == before + 1; }));
        return results.back().frame.image;
    };

    std::vector<QImage> held;
    std::vector<QImage> copies;
    // The last time, 3.5 s, reads the recording at 0.5 + 3.5 × 2 = 7.5 s, still inside its 8 s.
    for (double time : {1.0, 1.5, 2.0, 2.5, 3.0, 3.5}) {
        held.push_back(drawAt(time));
        // copy() makes separate pixels. A plain assignment would share them, and the comparison
        // below would then hold even if a frame had been drawn over.
        copies.push_back(held.back().copy());
    }
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(held[i], copies[i]) << i;

    std::set<const uchar*> letGo;
    // Only addresses are kept, which does not hold the frames. constBits() matters: bits() would
    // detach a shared image and give the address of a new copy.
    for (const QImage& frame : held)
        letGo.insert(frame.constBits());
    // Both lists share the same pixels, so both must be emptied before the next draw; one
    // remaining reference keeps a frame in use.
    held.clear();
    results.clear();
    const QImage again = drawAt(2.5);
    EXPECT_TRUE(letGo.contains(again.constBits()));
    // Index 3 is the frame at 2.5 s. The reused memory must be drawn over completely, with nothing
    // left from the frame it held before.
    EXPECT_EQ(again, copies[3]);
}

TEST_F(FrameSeam, NothingIsDeliveredAfterTheWorkerIsGone)
{
    QObject receiver;
    int delivered = 0;
    {
        FrameRenderWorker worker(std::make_shared<ReaderFrameSource>(), test::shippedPictures(),
                                 &receiver, [&](FrameRenderResult) { ++delivered; });
        // The event loop does not run between this request and the worker's end, so even a frame
        // that was finished in time is still waiting for delivery when the worker goes.
        worker.request(m_snapshot, 2.5, 1);
    }
    // Gives anything still queued for the receiver its chance to arrive; receiver and counter
    // outlive the worker, so a late delivery would be counted.
    test::settle();
    EXPECT_EQ(delivered, 0);
}

} // namespace
} // namespace frambolt
