// A camera clip's start in its segment, its trim in the recording and its intro/outro: the
// models on small timelines, and the gestures over a real editor (one undo step and one save
// each, captions following).

#include "editor/camera/camera_clip_timing.h"
#include "editor/camera/camera_layer_transitions.h"

#include "editor/camera/camera_pane_fixture.h"
#include "editor/timeline/timeline_controller.h"

#include <QDir>

namespace frambolt {
namespace {

TimelineClip campaneTimedClip(double start, double duration)
{
    TimelineClip clip = test::screenClip(start, duration);
    return clip;
}

TEST(CameraClipTimingModels, TheStartIsKeptInsideItsSegment)
{
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("start"));
    timeline.append(campaneTimedClip(0, 10), TimelineTrackKind::screen);
    timeline.append(campaneTimedClip(10, 2), TimelineTrackKind::screen);
    const auto model = cameraClipStartTimeModel(timeline, campaneTimedClip(10, 3));
    ASSERT_TRUE(model);
    EXPECT_DOUBLE_EQ(model->segmentStart, 10);
    EXPECT_DOUBLE_EQ(model->segmentEnd, 12);
    EXPECT_DOUBLE_EQ(model->startTime, 10);
    EXPECT_DOUBLE_EQ(model->duration, 2);
    EXPECT_FALSE(model->canMove()); // it fills its segment
    EXPECT_FALSE(model->canReset());

    const auto late = cameraClipStartTimeModel(timeline, campaneTimedClip(9.5, 1));
    ASSERT_TRUE(late); // the segment holding its start: 0–10, moved back to end there
    EXPECT_DOUBLE_EQ(late->startTime, 9);
    EXPECT_TRUE(late->canMove());
    EXPECT_TRUE(late->canReset());

    EXPECT_FALSE(cameraClipStartTimeModel(TimelineProject::empty(QStringLiteral("none")),
                                          campaneTimedClip(1, 1)));
}

TEST(CameraClipTimingModels, TheLeastSpanFollowsTheClampedRate)
{
    const struct {
        double rate;
        double span;
    } cases[] = {{1, 0.05}, {2, 0.1}, {10, 0.4}, {0.25, 0.025}};
    for (const auto& c : cases) {
        TimelineClip clip = campaneTimedClip(0, 2);
        clip.zoomPlaybackRate = c.rate;
        const auto model = cameraClipTrimModel(clip, 6);
        ASSERT_TRUE(model);
        EXPECT_NEAR(model->minimumSpan, c.span, 1e-12) << c.rate;
        // The start handle dragged past the end stops the span before it.
        const auto [start, end] = cameraTrimDraggedRange(*model, TrimHandle::start, 50);
        EXPECT_NEAR(end - start, c.span, 1e-12) << c.rate;
    }
    TimelineClip clip = campaneTimedClip(0, 2);
    clip.sourceStartOffset = 1;
    const auto model = cameraClipTrimModel(clip, 6);
    ASSERT_TRUE(model);
    EXPECT_DOUBLE_EQ(model->trimStart, 1);
    EXPECT_DOUBLE_EQ(model->trimEnd, 3);
    // The end handle stops at the end of the recording.
    EXPECT_EQ(cameraTrimDraggedRange(*model, TrimHandle::end, 10), std::pair(1.0, 6.0));
    // A press halfway between the handles takes the start handle.
    EXPECT_EQ(cameraTrimHandleAt(50, 30, 70), TrimHandle::start);
    EXPECT_EQ(cameraTrimHandleAt(51, 30, 70), TrimHandle::end);
    // A recording of 0.05 s or less has nothing to trim.
    EXPECT_FALSE(cameraClipTrimModel(clip, 0.05));
}

TEST(CameraLayerTransitionModels, WindowsAndTheCommittedRange)
{
    // No fields: the intro at the clip start, the outro at its end (duration 0).
    ZelEditorState state;
    LayerTransitionModel model = cameraLayerTransitionModel(campaneTimedClip(2, 4), state);
    EXPECT_DOUBLE_EQ(model.transitionInStart, 2);
    EXPECT_DOUBLE_EQ(model.transitionOutStart, 6);
    EXPECT_DOUBLE_EQ(model.animationDuration, 0);
    // A 0.02 s clip counts 0.05 s, in the model and in the commit.
    model = cameraLayerTransitionModel(campaneTimedClip(0, 0.02), state);
    EXPECT_DOUBLE_EQ(model.trimDuration, 0.05);
    EXPECT_DOUBLE_EQ(cameraTransitionRangeFractions(0.02, std::nullopt, 0.025, 0.05).in, 0.5);
    // A stored in start of 1.5 reads 1 and raises the out start to 1.
    state.layerTransitionInStartNormalized = 1.5;
    state.layerTransitionOutStartNormalized = 0.2;
    model = cameraLayerTransitionModel(campaneTimedClip(0, 4), state);
    EXPECT_DOUBLE_EQ(model.transitionInStart, 4);
    EXPECT_DOUBLE_EQ(model.transitionOutStart, 4);

    const struct {
        double in, out;
        CameraTransitionRangeFractions expected;
    } commits[] = {
        {1, 3, {0.25, 0.75, 0.75}},        // a 1 s duration on a 4 s clip
        {2, 1, {0.5, 0.5, 0.75}},          // out raised to in
        {-1, -2, {0, 0, 0.75}},            // negatives count 0
        {std::nan(""), 2, {0, 0.5, 0.75}}, // not a number counts 0
        {9, 9, {1, 1, 0.75}},              // held to the clip
    };
    for (const auto& c : commits)
        EXPECT_EQ(cameraTransitionRangeFractions(4, 1.0, c.in, c.out), c.expected)
            << c.in << " " << c.out;
}

class CameraClipTimingTest : public test::CameraPaneTest {};

TEST_F(CameraClipTimingTest, AStartDragIsOneStepAndOneWriteAndResetAnother)
{
    CameraClipTiming timing(*view, view->controllers().timeline());
    const auto model = timing.startTimeModel(borrowing.id);
    ASSERT_TRUE(model);
    EXPECT_DOUBLE_EQ(model->segmentStart, 0);
    EXPECT_DOUBLE_EQ(model->latestStart(), 5);

    const size_t before = steps();
    const int written = settledWrites();
    for (int move = 1; move <= 30; ++move)
        timing.changeStartTime(borrowing.id, 1 + move * 0.1);
    EXPECT_EQ(settledWrites(), written); // nothing written during the drag
    timing.endStartTimeEdit();
    EXPECT_NEAR(live(borrowing).startTime, 4, 1e-9);
    EXPECT_NEAR(live(borrowing).duration, 3, 1e-9);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(settledWrites(), written + 1);
    EXPECT_NEAR(savedClip(borrowing)->startTime, 4, 1e-9);
    // Its caption moved along.
    ASSERT_TRUE(liveCaption());
    EXPECT_NEAR(*liveCaption()->startTime, 5, 1e-9);

    // Past the latest start stops there; a move under 0.0001 s is nothing.
    timing.changeStartTime(borrowing.id, 7);
    timing.endStartTimeEdit();
    EXPECT_NEAR(live(borrowing).startTime, 5, 1e-9);
    const size_t moved = steps();
    timing.changeStartTime(borrowing.id, 5.00005);
    timing.endStartTimeEdit();
    EXPECT_EQ(steps(), moved);

    later();
    timing.resetStartTime(borrowing.id);
    EXPECT_NEAR(live(borrowing).startTime, 0, 1e-9);
    EXPECT_EQ(steps(), moved + 1);
    view->undo();
    EXPECT_NEAR(live(borrowing).startTime, 5, 1e-9);
}

// A write that fails at the end of a drag is not dropped: the editor keeps the change and
// shows that the project is not saved.
TEST_F(CameraClipTimingTest, AFailedSaveAtTheEndOfADragStaysVisible)
{
    CameraClipTiming timing(*view, view->controllers().timeline());
    view->waitForPendingWrites();
    const QString path = view->document().projectFileURL()->toLocalFile();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path)); // the next write fails
    timing.beginTrimDrag(borrowing.id, TrimHandle::end);
    timing.moveTrimDrag(-1);
    timing.endTrimDrag();
    view->waitForPendingWrites();
    QCoreApplication::processEvents();
    EXPECT_NEAR(live(borrowing).duration, 2, 1e-9);
    EXPECT_FALSE(view->document().saveStatus().saved);
}

TEST_F(CameraClipTimingTest, ARangeIsKeptInItsSegment)
{
    // Clip B fills the 2 s segment 8–10: a 3 s range is shortened to 2 s, a 0.01 s one is
    // 0.05 s long.
    view->controllers().timeline().edits().applyTimelineRangeToCameraClip(owning.id, 8, 3, false);
    EXPECT_NEAR(live(owning).duration, 2, 1e-9);
    EXPECT_NEAR(live(owning).startTime, 8, 1e-9);
    view->controllers().timeline().edits().applyTimelineRangeToCameraClip(owning.id, 7, 0.01,
                                                                          false);
    // Read from the track: the editor's camera lists skip clips of 0.05 s and less.
    const auto& onTrack =
        firstTrack(view->state().editorTimeline, TimelineTrackKind::camera)->clips;
    const auto it = std::ranges::find(onTrack, owning.id, &TimelineClip::id);
    ASSERT_NE(it, onTrack.end());
    EXPECT_NEAR(it->duration, 0.05, 1e-9);
    EXPECT_NEAR(it->startTime, 8, 1e-9);
}

TEST_F(CameraClipTimingTest, ATrimDragIsOneStepAndCaptionsFollow)
{
    CameraClipTiming timing(*view, view->controllers().timeline());
    const auto model = timing.trimModel(borrowing.id);
    ASSERT_TRUE(model);
    EXPECT_NEAR(model->sourceDuration, 6, 0.05);
    EXPECT_DOUBLE_EQ(model->trimStart, 0);
    EXPECT_DOUBLE_EQ(model->trimEnd, 3);

    const size_t before = steps();
    const int written = settledWrites();
    timing.beginTrimDrag(borrowing.id, TrimHandle::start);
    for (int move = 1; move <= 10; ++move)
        timing.moveTrimDrag(move * 0.05);
    EXPECT_EQ(settledWrites(), written);
    timing.endTrimDrag();
    EXPECT_NEAR(live(borrowing).sourceStartOffset, 0.5, 1e-9);
    EXPECT_NEAR(live(borrowing).duration, 2.5, 1e-9);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(settledWrites(), written + 1);
    EXPECT_NEAR(savedClip(borrowing)->sourceStartOffset, 0.5, 1e-9);
    // The caption of the recording's second 1 now plays half a second earlier.
    ASSERT_TRUE(liveCaption());
    EXPECT_NEAR(*liveCaption()->startTime, 1.5, 1e-9);

    // A press without movement records nothing.
    timing.beginTrimDrag(borrowing.id, TrimHandle::end);
    timing.moveTrimDrag(0);
    timing.endTrimDrag();
    EXPECT_EQ(steps(), before + 1);
    view->undo();
    EXPECT_NEAR(live(borrowing).sourceStartOffset, 0, 1e-9);
    EXPECT_NEAR(*liveCaption()->startTime, 2, 1e-9);
}

TEST_F(CameraClipTimingTest, TransitionsAreTheClipsOwnAndStoredAbsentAtDefaults)
{
    // The segment's intro and start values never reach a borrowing clip.
    view->commitLook([](EditorLookEdit& edit) {
        edit.look().layerAnimationDuration = 0.5;
        edit.look().layerTransitionStartX = 40;
        edit.look().layerTransitionStartBlur = 3;
    });
    select(borrowing);
    CameraLayerTransitions transitions(view->controllers().inspectorBindings());
    std::vector<double> shown;
    for (const CameraTransitionStartRow& row : cameraTransitionStartRows())
        shown.push_back(transitions.startValueBinding(row).get());
    EXPECT_EQ(shown, (std::vector<double>{0, 0, 5, 10, 1}));
    ASSERT_TRUE(transitions.selectedClipModel());
    EXPECT_DOUBLE_EQ(transitions.selectedClipModel()->animationDuration, 0);

    // Start values: clamped, absent at their defaults (no change of a borrowing clip).
    const auto row = [](const char* title) {
        for (const CameraTransitionStartRow& r : cameraTransitionStartRows())
            if (r.title == QLatin1String(title))
                return r;
        return CameraTransitionStartRow{};
    };
    const size_t before = steps();
    for (const auto& [title, value] :
         {std::pair{"Y", 5.0}, std::pair{"Blur", 10.0}, std::pair{"Scale", 1.0}})
        transitions.startValueBinding(row(title)).set(value);
    EXPECT_EQ(steps(), before);
    EXPECT_FALSE(own(borrowing));
    later();
    transitions.startValueBinding(row("X")).set(350);
    EXPECT_EQ(own(borrowing)->layerTransitionStartX, 200);
    later();
    transitions.startValueBinding(row("X")).set(0.00005);
    EXPECT_FALSE(own(borrowing)->layerTransitionStartX);

    // The range: an intro at 0 and an outro at its default are absent.
    later();
    transitions.applyTransitionRangeToSelectedCameraClip(live(borrowing), 0.6, 1.5);
    EXPECT_NEAR(*own(borrowing)->layerTransitionInStartNormalized, 0.2, 1e-12);
    EXPECT_NEAR(*own(borrowing)->layerTransitionOutStartNormalized, 0.5, 1e-12);
    later();
    transitions.applyTransitionRangeToSelectedCameraClip(live(borrowing), 0, 3);
    EXPECT_FALSE(own(borrowing)->layerTransitionInStartNormalized);
    EXPECT_FALSE(own(borrowing)->layerTransitionOutStartNormalized);
    const auto stored = savedClip(borrowing);
    ASSERT_TRUE(stored && stored->editorState);
    EXPECT_FALSE(stored->editorState->layerTransitionOutStartNormalized);
}

} // namespace
} // namespace frambolt
