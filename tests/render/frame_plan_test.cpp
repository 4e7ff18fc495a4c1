#include "render/compositor/frame_plan.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

namespace frambolt {
namespace {

QUrl fileURL(const QString& name)
{
    return QUrl::fromLocalFile(QStringLiteral("/media/") + name);
}

TimelineClip clip(const QString& file, double start, double duration, double offset = 0,
                  double rate = 1)
{
    TimelineClip c;
    c.id = QUuid::createUuid();
    c.sourceURL = fileURL(file);
    c.startTime = start;
    c.duration = duration;
    c.sourceStartOffset = offset;
    c.zoomPlaybackRate = rate;
    return c;
}

// Screen clips A 0–2 s and B 3–5 s of one recording (B from 10 s in); a 20 s camera
// recording in a camera clip over 0.5–1.5 s.
struct Project {
    FrameProjectSnapshot snapshot;

    Project()
    {
        snapshot.timeline = TimelineProject::empty(QStringLiteral("plan"));
        snapshot.settings.stageSize = QSize(1920, 1080);
        snapshot.sourceFacts[fileURL("screen.mp4")] = {QSizeF(1280, 720), 30, true, false};
        snapshot.sourceFacts[fileURL("camera.mp4")] = {QSizeF(640, 480), 20, true, false};
        snapshot.sourceFacts[fileURL("loop.mp4")] = {QSizeF(320, 240), 3, true, false};
    }
    TimelineClip& add(TimelineTrackKind kind, TimelineClip c)
    {
        auto track = std::ranges::find(snapshot.timeline.tracks, kind, &TimelineTrack::kind);
        track->clips.push_back(std::move(c));
        return track->clips.back();
    }
    FramePlan at(double t) const { return planFrame(snapshot, t); }
};

// The clip with a 1 s eased-in fade into the next one.
TimelineClip fadingOut(TimelineClip c)
{
    ZelEditorState look;
    look.sceneTransitionStyleRawValue = QStringLiteral("fade");
    look.sceneTransitionAnimationDuration = 1.0;
    look.sceneTransitionAnimationTimingRawValue = QStringLiteral("easeIn");
    c.editorState = look;
    return c;
}

const SourceFrameNeed* need(const FramePlan& plan, SourceFrameRole role)
{
    const auto found = std::ranges::find(plan.needs, role, &SourceFrameNeed::role);
    return found == plan.needs.end() ? nullptr : &*found;
}

TEST(FramePlan, MainSourceTimeFollowsTheSegmentAtTheTime)
{
    struct Case {
        const char* name;
        double offset;
        double rate;
        double time;
        double shownClipStart; // which of the two clips is on the stage
        double sourceTime;
    };
    // A: start 0, length 2; B: start 3, length 2. Each case gives A the offset and rate.
    const Case cases[] = {
        {"inside A", 0, 1, 1.25, 0, 1.25},
        {"start offset", 4, 1, 1.0, 0, 5.0},
        {"rate 2", 0, 2, 0.75, 0, 1.5},
        {"rate 2 with offset", 1, 2, 1.5, 0, 4.0},
        {"rate above 8 counts as 8", 0, 20, 0.25, 0, 2.0},
        {"gap keeps A on its last frame", 0, 1, 2.5, 0, 2.0},
        {"gap at rate 2", 1, 2, 2.8, 0, 5.0},
        {"boundary of B belongs to B", 0, 1, 3.0, 3, 10.0},
        {"just before B within 1/240 s", 0, 1, 3.0 - 1.0 / 480, 3, 10.0},
        {"inside B", 0, 1, 4.5, 3, 11.5},
        {"before the timeline counts as 0", 2, 1, -1.0, 0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        const TimelineClip a =
            project.add(TimelineTrackKind::screen, clip("screen.mp4", 0, 2, c.offset, c.rate));
        const TimelineClip b = project.add(TimelineTrackKind::screen, clip("screen.mp4", 3, 2, 10));
        const FramePlan plan = project.at(c.time);
        ASSERT_TRUE(plan.screenClipID);
        EXPECT_EQ(*plan.screenClipID, c.shownClipStart == 0 ? a.id : b.id);
        const SourceFrameNeed* main = need(plan, SourceFrameRole::main);
        ASSERT_TRUE(main);
        EXPECT_EQ(main->sourceURL, fileURL("screen.mp4"));
        EXPECT_NEAR(main->sourceTime, c.sourceTime, 1e-9);
        ASSERT_TRUE(plan.request.clip);
        EXPECT_EQ(plan.request.clip->startTime, c.shownClipStart);
        EXPECT_EQ(plan.request.sourceSize, QSizeF(1280, 720));
    }
}

// Which camera clip a segment shows at a time: the owner rule decides the segment, the later
// clip in the list wins an overlap, a very short clip still covers 0.05 s, and a time just
// before a start (within 1/240 s) finds that clip.
TEST(FramePlan, CameraClipOfASegmentAtATime)
{
    const TimelineClip a = clip(QStringLiteral("a.mov"), 0, 4);
    const TimelineClip b = clip(QStringLiteral("a.mov"), 4, 4);
    const std::vector<TimelineClip> segments = {a, b};
    const TimelineClip crossing = clip(QStringLiteral("cam.mov"), 3, 1.5); // 1 s in A, 0.5 s in B
    const auto shown = [&](double t, const TimelineClip& segment,
                           const std::vector<TimelineClip>& cameras) {
        const auto found = cameraClipAt(t, &segment, cameras, segments);
        return found ? std::optional(found->id) : std::nullopt;
    };
    EXPECT_EQ(shown(3.5, a, {crossing}), crossing.id);
    EXPECT_EQ(shown(4.2, b, {crossing}), std::nullopt); // it belongs to A only

    const TimelineClip first = clip(QStringLiteral("cam.mov"), 1, 2);
    const TimelineClip second = clip(QStringLiteral("cam.mov"), 1.5, 1);
    EXPECT_EQ(shown(2, a, {first, second}), second.id);
    EXPECT_EQ(shown(2, a, {second, first}), first.id);

    const TimelineClip blink = clip(QStringLiteral("cam.mov"), 2, 0.01);
    EXPECT_EQ(shown(2.04, a, {blink}), blink.id);
    EXPECT_EQ(shown(2.06, a, {blink}), std::nullopt);
    EXPECT_EQ(shown(2 - 1.0 / 300, a, {blink}), blink.id);
    EXPECT_EQ(shown(2 - 1.0 / 100, a, {blink}), std::nullopt);
    // Without a segment every clip is a candidate.
    EXPECT_EQ(cameraClipAt(4.2, nullptr, {crossing}, segments)->id, crossing.id);
}

TEST(FramePlan, CameraClipPresentOrAbsent)
{
    struct Case {
        const char* name;
        double time;
        bool hidden;
        std::optional<double> cameraTime;
    };
    // Camera clip 0.5–1.5 s, 2 s into its file, at rate 2.
    const Case cases[] = {
        {"before the camera clip", 0.25, false, std::nullopt},
        {"inside", 1.0, false, 2.0 + 0.5 * 2},
        {"at its start", 0.5, false, 2.0},
        {"starting within 1/240 s", 0.5 - 1.0 / 480, false, 2.0},
        {"after its end", 1.75, false, std::nullopt},
        {"in the next segment", 3.5, false, std::nullopt},
        {"hidden", 1.0, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.add(TimelineTrackKind::screen, clip("screen.mp4", 0, 2));
        project.add(TimelineTrackKind::screen, clip("screen.mp4", 3, 2));
        TimelineClip& camera =
            project.add(TimelineTrackKind::camera, clip("camera.mp4", 0.5, 1, 2, 2));
        camera.isHidden = c.hidden;
        const FramePlan plan = project.at(c.time);
        const SourceFrameNeed* cameraNeed = need(plan, SourceFrameRole::camera);
        EXPECT_EQ(plan.request.camera.has_value(), c.cameraTime.has_value());
        ASSERT_EQ(cameraNeed != nullptr, c.cameraTime.has_value());
        if (cameraNeed) {
            EXPECT_EQ(cameraNeed->sourceURL, fileURL("camera.mp4"));
            EXPECT_NEAR(cameraNeed->sourceTime, *c.cameraTime, 1e-9);
            EXPECT_EQ(plan.cameraClipID, camera.id);
        }
    }
}

TEST(FramePlan, CameraClipIsFittedIntoItsSegmentAndTakesItsLook)
{
    Project project;
    ZelEditorState segmentLook;
    segmentLook.cornerRadius = 33;
    TimelineClip segment = clip("screen.mp4", 2, 3);
    segment.editorState = segmentLook;
    project.add(TimelineTrackKind::screen, segment);
    // Starts 1 s before its segment: it is moved to the segment's start and shortened.
    project.add(TimelineTrackKind::camera, clip("camera.mp4", 1, 2.5));

    const FramePlan early = project.at(1.5);
    EXPECT_FALSE(need(early, SourceFrameRole::camera));
    const FramePlan plan = project.at(2.25);
    ASSERT_TRUE(plan.request.camera);
    EXPECT_EQ(plan.request.camera->clip.startTime, 2);
    EXPECT_EQ(plan.request.camera->clip.duration, 2.5);
    EXPECT_EQ(plan.request.camera->look.cornerRadius, 33);
    EXPECT_EQ(plan.request.look.cornerRadius, 33);
    EXPECT_NEAR(need(plan, SourceFrameRole::camera)->sourceTime, 0.25, 1e-9);
}

TEST(FramePlan, WithoutScreenClipsTheProjectMediaShowsWithTheProjectLook)
{
    Project project;
    project.snapshot.projectSourceURL = fileURL("screen.mp4");
    project.snapshot.projectLook.cornerRadius = 12;
    project.add(TimelineTrackKind::camera, clip("camera.mp4", 0, 4));
    const FramePlan plan = project.at(1.5);
    EXPECT_FALSE(plan.screenClipID);
    EXPECT_FALSE(plan.request.clip);
    EXPECT_EQ(plan.request.look.cornerRadius, 12);
    ASSERT_TRUE(need(plan, SourceFrameRole::main));
    EXPECT_NEAR(need(plan, SourceFrameRole::main)->sourceTime, 1.5, 1e-9);
    // Camera clips are fitted into segments; without any there is no camera.
    EXPECT_FALSE(need(plan, SourceFrameRole::camera));
}

TEST(FramePlan, HiddenSegmentAndStillPictures)
{
    Project project;
    project.snapshot.sourceFacts[fileURL("shot.png")] = {QSizeF(800, 600), 0, false, true};
    TimelineClip& hidden = project.add(TimelineTrackKind::screen, clip("screen.mp4", 0, 2));
    hidden.isHidden = true;
    project.add(TimelineTrackKind::screen, clip("shot.png", 2, 2, 5));

    const FramePlan covered = project.at(1);
    EXPECT_FALSE(need(covered, SourceFrameRole::main));
    EXPECT_TRUE(covered.request.clip->isHidden);

    const FramePlan still = project.at(3);
    ASSERT_TRUE(need(still, SourceFrameRole::main));
    EXPECT_EQ(need(still, SourceFrameRole::main)->sourceTime, 0);
    EXPECT_FALSE(still.request.mainSourceIsVideo);
    EXPECT_FALSE(still.request.mainFrameIsOpaque);
}

TEST(FramePlan, BackgroundVideoLoopsWithTheClipsOwnTime)
{
    Project project;
    ZelEditorState look;
    look.backgroundModeRawValue = QStringLiteral("Video");
    look.uploadedBackgroundVideoURL = fileURL("loop.mp4");
    TimelineClip segment = clip("screen.mp4", 10, 10);
    segment.editorState = look;
    project.add(TimelineTrackKind::screen, segment);

    // 7.5 s into the clip, a 3 s video shows its frame at 1.5 s.
    const FramePlan plan = project.at(17.5); // the need points into it
    const SourceFrameNeed* background = need(plan, SourceFrameRole::backgroundVideo);
    ASSERT_TRUE(background);
    EXPECT_EQ(background->sourceURL, fileURL("loop.mp4"));
    EXPECT_NEAR(background->sourceTime, 1.5, 1e-9);

    // A video whose facts are unknown (unreadable) is not asked for.
    project.snapshot.sourceFacts.erase(fileURL("loop.mp4"));
    EXPECT_FALSE(need(project.at(17.5), SourceFrameRole::backgroundVideo));
}

TEST(FramePlan, SceneTransitionPlansTheIncomingSegment)
{
    Project project;
    const TimelineClip a =
        project.add(TimelineTrackKind::screen, fadingOut(clip("screen.mp4", 0, 4)));
    const TimelineClip b = project.add(TimelineTrackKind::screen, clip("camera.mp4", 4, 4, 2));

    EXPECT_FALSE(project.at(2.9).sceneTransition);

    FramePlan plan = project.at(3.5);
    EXPECT_EQ(plan.screenClipID, a.id);
    ASSERT_TRUE(plan.sceneTransition);
    EXPECT_EQ(plan.sceneTransition->style, ScreenSceneTransitionStyle::fade);
    const SourceFrameNeed* incoming = need(plan, SourceFrameRole::transitionMain);
    ASSERT_TRUE(incoming);
    // B runs from its own start when the window opens: 0.5 s into it at 3.5 s.
    EXPECT_NEAR(incoming->sourceTime, 2.5, 1e-9);
    EXPECT_TRUE(plan.request.clip->suppressOutro);
    EXPECT_TRUE(plan.sceneTransition->incoming.clip->suppressIntro);

    fillSourceFrame(plan, SourceFrameRole::transitionMain, QImage(4, 4, QImage::Format_RGB32));
    EXPECT_FALSE(plan.sceneTransition->incoming.mainFrame.isNull());
    EXPECT_TRUE(plan.request.mainFrame.isNull());

    // After the boundary B keeps running ahead by the transition's length.
    const FramePlan after = project.at(4.25);
    EXPECT_EQ(after.screenClipID, b.id);
    EXPECT_NEAR(need(after, SourceFrameRole::main)->sourceTime, 3.25, 1e-9);

    project.snapshot.settings.sceneTransitions = false;
    const FramePlan off = project.at(3.5);
    EXPECT_FALSE(off.sceneTransition);
    EXPECT_NEAR(need(project.at(4.25), SourceFrameRole::main)->sourceTime, 2.25, 1e-9);
}

TEST(FramePlan, TheIncomingSceneIsPlannedAtItsOwnRenderTime)
{
    // A 1 s fade from A (0–4 s) into B (4–8 s); B's segment has a camera clip from 4.2 s, A
    // one over 3–4 s.
    Project project;
    const TimelineClip a =
        project.add(TimelineTrackKind::screen, fadingOut(clip("screen.mp4", 0, 4)));
    const TimelineClip b = project.add(TimelineTrackKind::screen, clip("screen.mp4", 4, 4, 2));
    const TimelineClip outgoingCamera =
        project.add(TimelineTrackKind::camera, clip("camera.mp4", 3, 1));
    const TimelineClip incomingCamera =
        project.add(TimelineTrackKind::camera, clip("camera.mp4", 4.2, 3, 5));

    // At 3.5 s B shows 0.5 s into itself, as it will at 4.5 s: its annotations and layers are
    // taken then, and its own camera (0.3 s into that clip), not the outgoing segment's.
    FramePlan plan = project.at(3.5);
    ASSERT_TRUE(plan.sceneTransition);
    EXPECT_EQ(plan.cameraClipID, outgoingCamera.id);
    EXPECT_EQ(plan.sceneTransition->nextClipID, b.id);
    EXPECT_NEAR(plan.sceneTransition->incoming.time, 4.5, 1e-9);
    EXPECT_EQ(plan.sceneTransition->nextCameraClipID, incomingCamera.id);
    const SourceFrameNeed* camera = need(plan, SourceFrameRole::transitionCamera);
    ASSERT_TRUE(camera);
    EXPECT_NEAR(camera->sourceTime, 5.3, 1e-9);
    fillSourceFrame(plan, SourceFrameRole::transitionCamera, QImage(4, 4, QImage::Format_RGB32));
    ASSERT_TRUE(plan.sceneTransition->incoming.camera);
    EXPECT_FALSE(plan.sceneTransition->incoming.camera->frame.isNull());

    // Earlier in the window B's camera has not started at B's render time yet.
    const FramePlan early = project.at(3.1);
    ASSERT_TRUE(early.sceneTransition);
    EXPECT_FALSE(early.sceneTransition->nextCameraClipID);
    EXPECT_FALSE(need(early, SourceFrameRole::transitionCamera));
    (void)a;
}

TEST(FramePlan, SourcePlaybackTimeOfTheRecordedPointer)
{
    // Offset 2 s, 4 s long at rate 2: before the clip its offset, after it the offset plus
    // duration × rate; rates beyond 8 count as 8 and below 0.5 as 0.5.
    struct Case {
        double rate;
        double time;
        double expected;
    } cases[] = {{2, 5, 2}, {2, 20, 10}, {2, 11, 4}, {20, 11, 10}, {0.1, 12, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const TimelineClip recorded = clip("screen.mp4", 10, 4, 2, c.rate);
        EXPECT_NEAR(sourcePlaybackTime(recorded, c.time), c.expected, 1e-9);
    }
}

TEST(FramePlan, ExportEasesTheSceneTransitionAsThePreviewDoes)
{
    Project project;
    project.add(TimelineTrackKind::screen, fadingOut(clip("screen.mp4", 0, 4)));
    project.add(TimelineTrackKind::screen, clip("screen.mp4", 4, 4));

    const double exported = project.at(3.5).sceneTransition->progress;
    EXPECT_LT(exported, 0.45); // half-way in time, not yet half-way on the eased curve
    project.snapshot.settings.target = FrameRenderTarget::preview;
    EXPECT_DOUBLE_EQ(project.at(3.5).sceneTransition->progress, exported);
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

// A pointer moving right across a 1000 × 500 capture area at 30 samples a second.
MouseTraceFile movingPointer()
{
    MouseTraceFile trace;
    trace.captureAreaOnScreen = {0, 0, 1000, 500};
    trace.sampleIntervalSeconds = 1.0 / 30;
    trace.cursorSampleIntervalSeconds = 1.0 / 30;
    trace.recordedDurationSeconds = 4;
    std::vector<MouseTraceSample> samples;
    for (int i = 0; i <= 120; ++i) {
        MouseTraceSample sample;
        sample.timeOffsetSeconds = i / 30.0;
        sample.normalizedX = i / 120.0;
        sample.normalizedY = 0.5;
        sample.screenX = 1000 * i / 120.0;
        sample.screenY = 250;
        sample.isInsideCaptureBounds = true;
        sample.cursorKindRawValue = QStringLiteral("arrow");
        samples.push_back(sample);
    }
    trace.samples = samples;
    trace.cursorSamples = samples;
    return trace;
}

TEST(FramePlan, CursorFromTheTraceAtTheClipsSourceTime)
{
    Project project;
    ZelEditorState look;
    look.layerMotionBlurEnabled = true;
    TimelineClip segment = clip("screen.mp4", 1, 2, 0.5, 2); // 1 s in shows the trace at 2.5 s
    segment.editorState = look;
    project.add(TimelineTrackKind::screen, segment);

    EXPECT_FALSE(project.at(2).request.cursor); // no trace
    project.snapshot.mouseTraces[fileURL("screen.mp4")] = movingPointer();

    const FramePlan plan = project.at(2);
    ASSERT_TRUE(plan.request.cursor);
    EXPECT_NEAR(plan.request.cursor->normalizedPoint.x(), 2.5 / 4, 0.01);
    EXPECT_NEAR(plan.request.cursor->normalizedPoint.y(), 0.5, 0.01);
    EXPECT_FALSE(plan.request.cursor->cursor.image.isNull());
    // The last 0.1 s in five steps, ending now, for the motion blur.
    const auto& recent = plan.request.cursor->recentNormalizedPoints;
    ASSERT_EQ(recent.size(), 5u);
    EXPECT_NEAR(recent.front().time, 1.9, 1e-9);
    EXPECT_NEAR(recent.back().time, 2.0, 1e-9);
    EXPECT_LT(recent.front().point.x(), recent.back().point.x());

    // At the clip's start there is no history to look back on.
    EXPECT_EQ(project.at(1).request.cursor->recentNormalizedPoints.size(), 1u);
    // Without motion effects only the pointer itself is drawn.
    project.snapshot.settings.motionEffects = false;
    EXPECT_TRUE(project.at(2).request.cursor->recentNormalizedPoints.empty());
}

} // namespace
} // namespace frambolt
