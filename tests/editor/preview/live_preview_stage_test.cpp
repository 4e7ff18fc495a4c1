#include "editor/preview/frame_snapshot_publisher.h"
#include "editor/preview/preview_transition_player.h"
#include "editor/ui/preview/live_preview_stage_widget.h"

#include "editor/support/editor_test_support.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "editor/preview/preview_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <QEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace frambolt {
namespace {

TEST(LivePreviewStageGeometry, TheStageFitsTheCanvasRatioInsideTheInset)
{
    struct Case {
        QSizeF area; // inside the 18-point inset
        EditorCanvasRatio ratio;
        QSizeF stage;
    } cases[] = {
        {{1000, 400}, EditorCanvasRatio::ratio16x9, {400 * 16.0 / 9.0, 400}},
        {{1000, 400}, EditorCanvasRatio::ratio9x16, {225, 400}},
        {{400, 1000}, EditorCanvasRatio::ratio16x9, {400, 225}},
        {{500, 500}, EditorCanvasRatio::ratio1x1, {500, 500}},
    };
    for (const Case& c : cases) {
        const QRectF stage = livePreviewStageRect(c.area + QSizeF(36, 36), c.ratio);
        EXPECT_NEAR(stage.width(), c.stage.width(), 1e-9);
        EXPECT_NEAR(stage.height(), c.stage.height(), 1e-9);
        // Centred in the space the inset leaves.
        EXPECT_NEAR(stage.center().x(), 18 + c.area.width() / 2, 1e-9);
        EXPECT_NEAR(stage.center().y(), 18 + c.area.height() / 2, 1e-9);
    }
    EXPECT_TRUE(livePreviewStageRect({30, 300}, EditorCanvasRatio::ratio16x9).isEmpty());
}

class LivePreviewStageTest : public test::TempHomeTest {
protected:
    std::unique_ptr<FramboltEditorView> openEditor(TimelineProject timeline, double duration,
                                                   ZelEditorState look,
                                                   PreviewPlaybackOptions playback = {})
    {
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.timeline = std::move(timeline);
        session.timelineDuration = duration;
        session.restoredState = std::move(look);
        FramboltEditorView::Options options;
        options.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            return QUrl::fromLocalFile(home.path());
        };
        options.playback = std::move(playback);
        return std::make_unique<FramboltEditorView>(std::move(session), m_settings, options);
    }

    // Appends to `timeline` a screen clip of `duration` seconds showing an orange slide saved
    // in `media`.
    static TimelineClip pictureClip(const QTemporaryDir& media, double duration,
                                    TimelineProject& timeline)
    {
        const QString path = media.filePath("slide.png");
        QImage slide(640, 360, QImage::Format_RGB32);
        slide.fill(QColor(230, 120, 40));
        EXPECT_TRUE(slide.save(path));
        TimelineClip picture = test::screenClip(0, duration);
        picture.sourceURL = QUrl::fromLocalFile(path);
        timeline.append(picture, TimelineTrackKind::screen);
        return picture;
    }

    QSettings m_settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
};

TEST_F(LivePreviewStageTest, TheRecordedStageSizeIgnoresChangesOfHalfAPointOrLess)
{
    auto view =
        openEditor(TimelineProject::empty(QStringLiteral("g")), 1, test::minimalEditorState());
    view->controllers().preview().updateLivePreviewGeometry({711.1, 400}, {10, 10, 600, 340},
                                                            {1036, 436});
    EXPECT_EQ(view->state().livePreview.livePreviewStageSize, QSizeF(711.1, 400));
    view->controllers().preview().updateLivePreviewGeometry({711.4, 400}, {10, 10, 600, 340},
                                                            {1036, 436});
    EXPECT_EQ(view->state().livePreview.livePreviewStageSize, QSizeF(711.1, 400));
    view->controllers().preview().updateLivePreviewGeometry({711.7, 400.6}, {10, 10, 600, 340},
                                                            {1036, 436});
    EXPECT_EQ(view->state().livePreview.livePreviewStageSize, QSizeF(711.7, 400.6));
    view->controllers().preview().updateLivePreviewGeometry({1, 400}, {0, 0, 5, 5},
                                                            {37, 436}); // collapsed
    EXPECT_EQ(view->state().livePreview.livePreviewStageSize, QSizeF(711.7, 400.6));
    EXPECT_EQ(view->state().livePreview.livePreviewMediaRect, QRectF(10, 10, 600, 340));
}

// The editor publishes one frame snapshot per change of what frames show, built once and read
// by everyone: reading it again, moving the playhead or painting the stage again builds
// nothing and plans no frame again; a look edit publishes the next one.
TEST_F(LivePreviewStageTest, OneFrameSnapshotPerChangeAndOnePlanPerFrame)
{
    QTemporaryDir media;
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("snapshots"));
    const TimelineClip picture = pictureClip(media, 4, timeline);
    auto view = openEditor(timeline, 4, test::minimalEditorState());
    view->startEditorOnAppear({}); // the change signals run from start-up on

    FrameSnapshotPublisher& snapshots = view->controllers().preview().frameSnapshots();
    FrameRenderSettings settings;
    settings.stageSize = QSize(320, 180);
    settings.target = FrameRenderTarget::preview;
    snapshots.setRenderSettings(settings);
    // The picture's facts are read on a worker first.
    ASSERT_TRUE(test::waitFor([&] { return snapshots.snapshot() != nullptr; }, 10000));
    const auto first = snapshots.snapshot();
    EXPECT_TRUE(first->facts(picture.sourceURL));
    const std::uint64_t built = snapshots.builtCount();
    EXPECT_EQ(snapshots.snapshot(), first);
    view->setPlaybackTime(2, true);
    EXPECT_EQ(snapshots.snapshot(), first);
    EXPECT_EQ(snapshots.builtCount(), built);

    int published = 0;
    QObject::connect(&snapshots, &FrameSnapshotPublisher::snapshotChanged, [&] { ++published; });
    view->commitLook([](EditorLookEdit& edit) { edit.look().paddingAmount = 33; });
    EXPECT_GE(published, 1);
    const auto edited = snapshots.snapshot();
    ASSERT_NE(edited, first);
    EXPECT_EQ(edited->projectLook.paddingAmount, 33);
    EXPECT_EQ(snapshots.snapshot(), edited);
    EXPECT_EQ(snapshots.builtCount(), built + 1);

    // The stage reads that snapshot; once its frame is there, painting again plans nothing.
    QWidget window;
    window.resize(400, 260);
    auto* stage = new LivePreviewStageWidget(
        *view, std::make_shared<BackgroundPictures>(QStringList{}), &window);
    stage->resize(window.size());
    window.show();
    ASSERT_TRUE(test::waitFor([&] { return !stage->lastFrame().isNull(); }, 10000));
    stage->repaint(); // the stage's own settings (its size, the recorded stage) have settled
    const std::uint64_t plans = plannedFrameCount();
    const std::uint64_t stageBuilt = snapshots.builtCount();
    for (int i = 0; i < 3; ++i)
        stage->repaint();
    EXPECT_EQ(plannedFrameCount(), plans);
    EXPECT_EQ(snapshots.builtCount(), stageBuilt);

    // A paused stage shows an edit when its frame arrives: no paint shows the frame it
    // replaces first. A frame still on its way from before, and the paint it asks for, are
    // let through before counting.
    ASSERT_TRUE(test::waitFor([&] { return !stage->isWaitingForFrame(); }, 10000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    stage->installEventFilter(&counter);
    int paintsAtArrival = -1;
    QObject::connect(stage, &LivePreviewStageWidget::framePresented,
                     [&] { paintsAtArrival = counter.paints; });
    view->commitLook([](EditorLookEdit& edit) { edit.look().paddingAmount = 90; });
    ASSERT_TRUE(test::waitFor([&] { return paintsAtArrival >= 0 && counter.paints > 0; }, 10000));
    EXPECT_EQ(paintsAtArrival, 0);
}

// The sources' facts are read on a worker; a read that has ended is taken by the next call even
// when its report has not been delivered yet (here no events run at all). Started again
// instead, a read could end before each of a paint loop's calls and never be taken.
TEST_F(LivePreviewStageTest, ASnapshotTakesAFinishedReadBeforeItsReportArrives)
{
    QTemporaryDir media;
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("read"));
    const TimelineClip picture = pictureClip(media, 2, timeline);
    auto view = openEditor(timeline, 2, test::minimalEditorState());
    FrameSnapshotPublisher& snapshots = view->controllers().preview().frameSnapshots();
    FrameRenderSettings settings;
    settings.stageSize = QSize(160, 90);
    snapshots.setRenderSettings(settings);

    std::shared_ptr<const FrameProjectSnapshot> snapshot;
    QElapsedTimer timer;
    timer.start();
    while (!(snapshot = snapshots.snapshot()) && timer.elapsed() < 10000)
        QThread::msleep(2);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_TRUE(snapshot->facts(picture.sourceURL));
    EXPECT_EQ(snapshots.builtCount(), 1u);
}

// A video segment and a picture segment, a camera clip over the video, the window tilted
// 20° about X: the stage plays them through the real players and the frame seam.
TEST_F(LivePreviewStageTest, PlaysAProjectOnTheStage)
{
    QTemporaryDir media;
    const QString screenPath = media.filePath("screen.mp4");
    const QString cameraPath = media.filePath("camera.mp4");
    const QString picturePath = media.filePath("slide.png");
    test::GeneratedVideo screen;
    screen.width = 640;
    screen.height = 360;
    screen.seconds = 3;
    ASSERT_TRUE(test::generateVideo(screenPath, screen));
    test::GeneratedVideo camera;
    camera.width = 240;
    camera.height = 240;
    camera.seconds = 3;
    camera.withAudio = false;
    ASSERT_TRUE(test::generateVideo(cameraPath, camera));
    QImage slide(640, 360, QImage::Format_RGB32);
    slide.fill(QColor(230, 120, 40));
    ASSERT_TRUE(slide.save(picturePath));

    ZelEditorState look = test::minimalEditorState();
    look.backgroundModeRawValue = QStringLiteral("Color");
    look.backgroundColor = RGBAColorData::fromQColor(QColor(40, 90, 160));
    look.paddingAmount = 90;
    look.cornerRadius = 24;
    look.shadowStrength = 40;
    ZelZoomKeyframe tilt;
    tilt.time = 0;
    tilt.zoomPercent = 100;
    tilt.animationDuration = 0;
    tilt.animationTimingRawValue = QStringLiteral("linear");
    tilt.rotationXDegrees = 20;
    tilt.perspectiveAmount = 0.5;
    look.mediaZoomKeyframes = {tilt};

    TimelineProject timeline = TimelineProject::empty(QStringLiteral("stage"));
    TimelineClip video = test::screenClip(0, 3);
    video.sourceURL = QUrl::fromLocalFile(screenPath);
    video.editorState = look;
    TimelineClip picture = test::screenClip(3, 2);
    picture.sourceURL = QUrl::fromLocalFile(picturePath);
    picture.editorState = look;
    TimelineClip cameraClip = test::screenClip(0.5, 2);
    cameraClip.sourceURL = QUrl::fromLocalFile(cameraPath);
    timeline.append(video, TimelineTrackKind::screen);
    timeline.append(picture, TimelineTrackKind::screen);
    timeline.append(cameraClip, TimelineTrackKind::camera);
    auto view = openEditor(timeline, 5, look);

    QWidget window;
    window.resize(1036, 600);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto pictures = std::make_shared<BackgroundPictures>(
        QStringList{QDir(qEnvironmentVariable("FRAMBOLT_SOURCE_DIR")).filePath("resources")});
    auto* stage = new LivePreviewStageWidget(*view, pictures, &window);
    layout->addWidget(stage);
    window.show();

    view->setPlaybackTime(0, true);
    view->selectTimelineClip(selection::Screen{video.id}, false);
    view->controllers().preview().togglePlayback();
    // The camera clip lies under the playhead from 0.5 s to 2.5 s: its player is there then
    // (a loaded machine may hold the event loop past 1.2 s, so the wait is on the player).
    ASSERT_TRUE(test::waitFor(
        [&] { return view->controllers().preview().playback().cameraPlayer() != nullptr; }, 10000));
    ASSERT_NE(view->controllers().preview().playback().videoPlayer(), nullptr);
    ASSERT_TRUE(test::waitFor([&] { return stage->lastFrameTime() >= 1.2; }, 10000));
    const QImage frame = stage->lastFrame();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(view->state().livePreview.livePreviewStageSize.toSize(), QSize(1000, 563));
    // The (dimmed) blue background shows at a corner; the media window fills the middle.
    const QColor corner = frame.pixelColor(4, 4);
    EXPECT_GT(corner.blue(), corner.red() + 60);
    EXPECT_NE(frame.pixelColor(frame.width() / 2, frame.height() / 2).rgb(), corner.rgb());

    const QString shots = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        window.grab().save(QDir(shots).filePath(QStringLiteral("live_preview_stage_video.png")));

    // On into the picture segment: the main player goes, the picture is drawn.
    ASSERT_TRUE(test::waitFor([&] { return view->state().playbackTime >= 3.5; }, 10000));
    EXPECT_EQ(view->controllers().preview().playback().videoPlayer(), nullptr);
    ASSERT_TRUE(test::waitFor([&] { return stage->lastFrameTime() >= 3.5; }, 10000));
    const QImage still = stage->lastFrame();
    const QColor middle = still.pixelColor(still.width() / 2, still.height() / 2);
    EXPECT_GT(middle.red(), middle.blue() + 100); // the orange picture
    if (!shots.isEmpty())
        window.grab().save(QDir(shots).filePath(QStringLiteral("live_preview_stage_picture.png")));
    ASSERT_TRUE(test::waitFor([&] { return !view->state().playback.isPlaybackActive; }, 10000));
    EXPECT_EQ(view->state().playbackTime, 5.0);
}

// A clip playing its file from 1 s at twice the speed, on real players and a clock the test
// steps a source frame at a time: the stage draws each frame once, composed at the frame's
// own timeline time, starting with the first one as playback starts; the playhead catching
// up on its ticks draws nothing again.
TEST_F(LivePreviewStageTest, WhilePlayingEachFrameIsDrawnOnceAtItsOwnTime)
{
    QTemporaryDir media;
    const QString path = media.filePath("screen.mp4");
    ASSERT_TRUE(
        test::generateVideo(path, {.width = 320, .height = 180, .seconds = 3, .withAudio = false}));
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("frames"));
    TimelineClip clip = test::screenClip(0, 1);
    clip.sourceURL = QUrl::fromLocalFile(path);
    clip.sourceStartOffset = 1;
    clip.zoomPlaybackRate = 2;
    timeline.append(clip, TimelineTrackKind::screen);
    double now = 50;
    PreviewPlaybackOptions playback;
    playback.playerFactory = ffmpegPreviewPlayerFactory([&now] { return now; });
    playback.clock = [&now] { return now; };
    playback.runsOwnTimer = false;
    auto view = openEditor(timeline, 1, test::minimalEditorState(), std::move(playback));

    LivePreviewStageWidget stage(*view, std::make_shared<BackgroundPictures>(QStringList{}));
    stage.resize(676, 400);
    stage.show();
    view->setPlaybackTime(0, true);
    // Paused and drawn, with no drawing still under way: one that ends after playback starts
    // would be a second picture of the first frame.
    ASSERT_TRUE(test::waitFor(
        [&] {
            const auto shown = stage.lastFrameSourceTime();
            return shown && std::abs(*shown - 1) < 1e-3 && !stage.isWaitingForFrame();
        },
        10000));
    struct Drawn {
        double time;
        double sourceTime;
    };
    std::vector<Drawn> drawn;
    QObject::connect(&stage, &LivePreviewStageWidget::framePresented, [&] {
        if (view->state().playback.isPlaybackActive && stage.lastFrameSourceTime())
            drawn.push_back({stage.lastFrameTime(), *stage.lastFrameSourceTime()});
    });
    view->controllers().preview().togglePlayback();
    ASSERT_EQ(view->controllers().preview().playback().playbackClockMode(),
              PlaybackClockMode::videoObserver);
    ASSERT_TRUE(test::waitFor([&] { return !drawn.empty(); }));
    constexpr int kSteps = 6;
    for (int step = 1; step <= kSteps; ++step) {
        now += 1.0 / 60; // one frame of the file at twice the speed
        const double due = 1 + step / 30.0;
        ASSERT_TRUE(test::waitFor([&] { return drawn.back().sourceTime >= due - 1e-3; })) << step;
        view->controllers().preview().playback().timerTick(); // the playhead follows the player
    }
    ASSERT_EQ(drawn.size(), size_t(kSteps + 1));
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(drawn[i].sourceTime, 1 + double(i) / 30, 1e-3);
        EXPECT_NEAR(drawn[i].time, (drawn[i].sourceTime - 1) / 2, 1e-9);
    }
    view->controllers().preview().togglePlayback();
}

// The incoming clip's player is opened away from the main thread half a second ahead of a
// fade, starts paused on its first transition frame, and plays on as the main player.
TEST_F(LivePreviewStageTest, TheTransitionPlayerOpensInTheBackgroundAndPlaysOnAsMain)
{
    QTemporaryDir media;
    const test::GeneratedVideo video{.width = 320, .height = 180, .seconds = 4, .withAudio = false};
    ASSERT_TRUE(test::generateVideo(media.filePath("first.mp4"), video));
    ASSERT_TRUE(test::generateVideo(media.filePath("second.mp4"), video));
    ZelEditorState fading = test::minimalEditorState();
    fading.sceneTransitionStyleRawValue = QStringLiteral("fade");
    fading.sceneTransitionAnimationDuration = 1.0;
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("fade"));
    TimelineClip first = test::screenClip(0, 3);
    first.sourceURL = QUrl::fromLocalFile(media.filePath("first.mp4"));
    first.editorState = fading;
    TimelineClip second = test::screenClip(3, 3);
    second.sourceURL = QUrl::fromLocalFile(media.filePath("second.mp4"));
    second.sourceStartOffset = 1;
    second.editorState = test::minimalEditorState();
    timeline.append(first, TimelineTrackKind::screen);
    timeline.append(second, TimelineTrackKind::screen);
    auto view = openEditor(timeline, 6, fading);
    SceneTransitionPreview& transitions = view->controllers().preview().sceneTransitionPreview();

    view->setPlaybackTime(1.4, true); // 0.6 s before the fade starts at 2 s
    EXPECT_EQ(transitions.sceneTransitionVideoPlayer(), nullptr);
    view->setPlaybackTime(1.6, true);
    // Still opening when the call returns: the file is opened on another thread.
    EXPECT_EQ(transitions.sceneTransitionVideoPlayer(), nullptr);
    ASSERT_TRUE(test::waitFor([&] {
        const PreviewMediaPlayer* player = transitions.sceneTransitionVideoPlayer();
        const auto frame = player ? player->currentFrame() : std::nullopt;
        return frame && std::abs(frame->time.seconds() - 1.0) < 1.0 / 60;
    }));
    PreviewMediaPlayer* player = transitions.sceneTransitionVideoPlayer();
    EXPECT_FALSE(player->isPlaying());

    view->controllers().preview().togglePlayback();
    ASSERT_TRUE(test::waitFor([&] { return view->state().playbackTime >= 3.2; }, 10000));
    EXPECT_EQ(view->controllers().preview().playback().videoPlayer(),
              player); // the same object, playing on
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(transitions.sceneTransitionVideoPlayer(), nullptr);
    view->controllers().preview().togglePlayback();
}

// The incoming clip of a transition is decoded at the size its window shows it at from the
// frame it holds before the transition on, the size its frames keep once it plays on as the
// main player: the stage lays its pictures without scaling them.
TEST_F(LivePreviewStageTest, TheIncomingClipIsDecodedAtItsWindowsSizeFromItsFirstFrame)
{
    QTemporaryDir media;
    const test::GeneratedVideo video{
        .width = 1280, .height = 720, .seconds = 3, .withAudio = false};
    ASSERT_TRUE(test::generateVideo(media.filePath("first.mp4"), video));
    ASSERT_TRUE(test::generateVideo(media.filePath("second.mp4"), video));
    ZelEditorState fading = test::minimalEditorState();
    fading.sceneTransitionStyleRawValue = QStringLiteral("crossZoomIn");
    fading.sceneTransitionAnimationDuration = 0.5;
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("zoom"));
    TimelineClip first = test::screenClip(0, 2);
    first.sourceURL = QUrl::fromLocalFile(media.filePath("first.mp4"));
    first.editorState = fading;
    TimelineClip second = test::screenClip(2, 1);
    second.sourceURL = QUrl::fromLocalFile(media.filePath("second.mp4"));
    second.editorState = test::minimalEditorState();
    timeline.append(first, TimelineTrackKind::screen);
    timeline.append(second, TimelineTrackKind::screen);
    auto view = openEditor(timeline, 3, fading);
    QWidget window;
    window.resize(536, 320);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stage = new LivePreviewStageWidget(
        *view, std::make_shared<BackgroundPictures>(QStringList{}), &window);
    layout->addWidget(stage);
    window.show();
    ASSERT_TRUE(test::waitFor([&] { return !stage->lastFrame().isNull(); }, 10000));

    SceneTransitionPreview& transitions = view->controllers().preview().sceneTransitionPreview();
    view->setPlaybackTime(1.2, true); // 0.3 s before the transition
    ASSERT_TRUE(test::waitFor([&] {
        const PreviewMediaPlayer* player = transitions.sceneTransitionVideoPlayer();
        return player && player->currentFrame();
    }));
    PreviewMediaPlayer* incoming = transitions.sceneTransitionVideoPlayer();
    const QSize held = incoming->currentFrame()->image.size();
    EXPECT_LT(held.width(), 1280);
    std::vector<QSize> sizes;
    QObject::connect(stage, &LivePreviewStageWidget::framePresented, [&] {
        PreviewPlayback& playback = view->controllers().preview().playback();
        PreviewMediaPlayer* player = transitions.sceneTransitionVideoPlayer();
        if (!player && playback.videoPlayer() == incoming)
            player = incoming;
        if (const auto frame = player ? player->currentFrame() : std::nullopt)
            sizes.push_back(frame->image.size());
    });
    view->controllers().preview().togglePlayback();
    ASSERT_TRUE(test::waitFor([&] { return view->state().playbackTime >= 2.2; }, 10000));
    view->controllers().preview().togglePlayback();
    EXPECT_EQ(view->controllers().preview().playback().videoPlayer(), incoming);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes, std::vector<QSize>(sizes.size(), held));
}

// A video segment pushing left into a second one, paused half-way through the push: the
// stage shows both scenes side by side, the incoming one from its transition player.
TEST_F(LivePreviewStageTest, ShowsBothScenesHalfWayThroughASceneTransition)
{
    QTemporaryDir media;
    const QString firstPath = media.filePath("first.mp4");
    const QString secondPath = media.filePath("second.mp4");
    const test::GeneratedVideo video{.width = 640, .height = 360, .seconds = 3, .withAudio = false};
    ASSERT_TRUE(test::generateVideo(firstPath, video));
    ASSERT_TRUE(test::generateVideo(secondPath, video));

    ZelEditorState outgoing = test::minimalEditorState();
    outgoing.backgroundModeRawValue = QStringLiteral("Color");
    outgoing.backgroundColor = RGBAColorData::fromQColor(QColor(40, 90, 200));
    outgoing.paddingAmount = 90;
    outgoing.cornerRadius = 24;
    outgoing.sceneTransitionStyleRawValue = QStringLiteral("pushLeft");
    outgoing.sceneTransitionAnimationDuration = 1.0;
    outgoing.sceneTransitionAnimationTimingRawValue = QStringLiteral("linear");
    ZelEditorState incoming = outgoing;
    incoming.sceneTransitionStyleRawValue.reset();
    incoming.backgroundColor = RGBAColorData::fromQColor(QColor(220, 120, 30));
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("push"));
    TimelineClip first = test::screenClip(0, 3);
    first.sourceURL = QUrl::fromLocalFile(firstPath);
    first.editorState = outgoing;
    TimelineClip second = test::screenClip(3, 3);
    second.sourceURL = QUrl::fromLocalFile(secondPath);
    second.editorState = incoming;
    timeline.append(first, TimelineTrackKind::screen);
    timeline.append(second, TimelineTrackKind::screen);
    auto view = openEditor(timeline, 6, outgoing);

    QWidget window;
    window.resize(1036, 600);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stage = new LivePreviewStageWidget(
        *view, std::make_shared<BackgroundPictures>(QStringList{}), &window);
    layout->addWidget(stage);
    window.show();
    ASSERT_TRUE(test::waitFor([&] { return stage->lastFrameTime() >= 0; }, 10000));
    view->setPlaybackTime(2.5, true); // half-way through the push
    ASSERT_TRUE(test::waitFor([&] {
        return view->controllers()
                   .preview()
                   .sceneTransitionPreview()
                   .sceneTransitionVideoPlayer() != nullptr;
    }));
    // The incoming scene shows once its player has its frame: orange on the right half.
    ASSERT_TRUE(test::waitFor(
        [&] {
            const QImage frame = stage->lastFrame();
            if (frame.isNull() || stage->lastFrameTime() != 2.5)
                return false;
            const QColor right = frame.pixelColor(frame.width() - 6, 6);
            return right.red() > right.blue() + 60;
        },
        10000));
    const QImage frame = stage->lastFrame();
    const QColor left = frame.pixelColor(6, 6);
    EXPECT_GT(left.blue(), left.red() + 60); // the outgoing blue scene on the left half
    const QColor incomingWindow = frame.pixelColor(frame.width() * 3 / 4, frame.height() / 2);
    EXPECT_NE(incomingWindow.rgb(), frame.pixelColor(frame.width() - 6, 6).rgb());
    if (const QString shots = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR"); !shots.isEmpty())
        window.grab().save(QDir(shots).filePath(QStringLiteral("live_preview_push_left.png")));
}

} // namespace
} // namespace frambolt
