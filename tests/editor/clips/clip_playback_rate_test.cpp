// Playback rates of screen and camera clips on an editor saving into a temporary home, with
// real generated media where the source's length matters.

#include "editor/shell/frambolt_editor_view.h"

#include "editor/support/editor_view_test_support.h"
#include "project/timeline_queries.h"
#include "support/media_generator.h"
#include "editor/preview/preview_controller.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

constexpr double kEps = 1e-6;

// Tests here fill the session's timeline, open a view on it and act through the preview
// controller, then read the clips back from the view's state.
class ClipPlaybackRateTest : public test::EditorViewTest {
protected:
    // A 10 s screen clip followed by a 5 s one.
    std::unique_ptr<FramboltEditorView> openTwoClips()
    {
        session.timeline.tracks[0].clips = {
            test::clipOf(media.file(QStringLiteral("a.mov")), 0, 10),
            test::clipOf(media.file(QStringLiteral("b.mov")), 10, 5)};
        auto view = open();
        // The handler is set once the view is open, so a save made while opening is not counted in
        // saves.
        view->document().setPersistHandler([this](const ZelProjectFile&) { ++saves; });
        return view;
    }
    // Returns a copy of the screen clips as they are now, so a test calls it again after a change.
    static std::vector<TimelineClip> clips(FramboltEditorView& view)
    {
        return screenSegments(view.state().editorTimeline);
    }
    int saves = 0;
};

TEST_F(ClipPlaybackRateTest, ARateChangesTheLengthKeepsTheSourceAndMovesTheLaterClips)
{
    struct Case {
        double rate, clampedRate, length;
    };
    // The clip shows 10 s of source, so its new length is 10 divided by the rate after clamping to
    // 0.5 to 8: 0.2 becomes 0.5 and gives 20 s, 12 becomes 8 and gives 1.25 s.
    for (const Case& c : {Case{2, 2, 5}, Case{0.2, 0.5, 20}, Case{12, 8, 1.25}}) {
        auto view = openTwoClips();
        const QUuid id = clips(*view)[0].id;
        view->controllers().preview().applyZoomPlaybackRateToScreenClip(id, c.rate, true);
        const TimelineClip changed = clips(*view)[0];
        EXPECT_EQ(changed.zoomPlaybackRate, c.clampedRate) << c.rate;
        EXPECT_NEAR(changed.duration, c.length, kEps) << c.rate;
        EXPECT_EQ(changed.sourceStartOffset, 0);
        // The zoom reference is now stored: it starts at 0 and spans the source shown.
        EXPECT_EQ(changed.zoomReferenceStartOffset, 0.0);
        EXPECT_NEAR(changed.zoomReferenceDuration.value_or(-1), 10, kEps);
        // The second clip follows the new end of the first: it moves from 10 to 5, 20 or 1.25 s.
        EXPECT_NEAR(clips(*view)[1].startTime, c.length, kEps);
        EXPECT_NEAR(saved(*view).timeline->tracks[0].clips[0].duration, c.length, kEps);
    }
}

TEST_F(ClipPlaybackRateTest, TheSameRateWithinATenThousandthChangesAndSavesNothing)
{
    auto view = openTwoClips();
    const QUuid id = clips(*view)[0].id;
    const TimelineProject before = view->state().editorTimeline;
    const auto undoSteps = view->undoHistory().undoEntries().size();
    // 1.00009 is 0.00009 away from the present rate of 1, below the limit of 0.0001. The next call
    // uses an id no clip has, and must be ignored as well.
    view->controllers().preview().applyZoomPlaybackRateToScreenClip(id, 1.00009, true);
    view->controllers().preview().applyZoomPlaybackRateToScreenClip(QUuid::createUuid(), 2, true);
    view->waitForPendingWrites();
    EXPECT_EQ(view->state().editorTimeline, before);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(view->undoHistory().undoEntries().size(), undoSteps);
}

TEST_F(ClipPlaybackRateTest, AClipShowingMoreThanItsSourceHoldsIsShortenedToWhatRemains)
{
    const QString path = media.path(QStringLiteral("short.mp4"));
    test::GeneratedVideo video;
    video.seconds = 4;
    video.withAudio = false;
    ASSERT_TRUE(test::generateVideo(path, video));
    // 4 s of source from 2 s in, but only 2 s remain there.
    TimelineClip clip = test::clipOf(QUrl::fromLocalFile(path), 0, 4);
    clip.sourceStartOffset = 2;
    // The camera clip shows 2 s from the start of a 4 s file, so the file's end does not limit it:
    // at rate 0.5 it lasts 2 / 0.5 = 4 s.
    TimelineClip camera = test::clipOf(QUrl::fromLocalFile(path), 0, 2);
    session.timeline.tracks[0].clips = {clip};
    session.timeline.tracks[1].clips = {camera};
    auto view = open();

    // Slowing a camera clip down keeps the source it shows and lengthens it.
    view->controllers().preview().applyPlaybackRateToCameraClip(camera.id, 0.5, true);
    const auto cameras = editorCameraClips(view->state().editorTimeline);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].zoomPlaybackRate, 0.5);
    EXPECT_NEAR(cameras[0].duration, 4, 0.05);
    EXPECT_EQ(cameras[0].zoomReferenceDuration, std::nullopt);

    // The clip asks for 4 s, but the file ends 2 s after its offset, so the new length is 2 / 2 =
    // 1 s; counting from the 4 s would give 2. The start offset stays where it was.
    view->controllers().preview().applyZoomPlaybackRateToScreenClip(clip.id, 2, true);
    EXPECT_NEAR(clips(*view)[0].duration, 1, 0.05);
    EXPECT_NEAR(clips(*view)[0].sourceStartOffset, 2, kEps);
}

TEST_F(ClipPlaybackRateTest, TheTimingPickerSetsTheSelectedKeyframesTimingToo)
{
    auto view = openTwoClips();
    view->selectTimelineClip(selection::Screen{clips(*view)[0].id}, false);
    // No keyframe exists yet, so the picker's own value changes and no keyframe is created.
    view->controllers().preview().setZoomAnimationTiming(ZoomAnimationTiming::bounce);
    EXPECT_EQ(view->controllers().preview().zoomAnimationTiming(), ZoomAnimationTiming::bounce);
    EXPECT_TRUE(view->state().zoom.keyframes().empty());

    ZelZoomKeyframe keyframe;
    keyframe.time = 1;
    now += 1;
    view->commitLook([&](EditorLookEdit& edit) {
        edit.zoom().replaceMediaZoomKeyframes({keyframe}, keyframe.id, false);
    });
    now += 5;
    // With the keyframe handed over above as the selected one, the same setter also writes its
    // timing, both in the look being edited and in the saved project.
    view->controllers().preview().setZoomAnimationTiming(ZoomAnimationTiming::spring);
    EXPECT_EQ(view->state().zoom.keyframes().at(0).animationTimingRawValue, "spring");
    EXPECT_EQ(view->controllers().preview().zoomAnimationTiming(), ZoomAnimationTiming::spring);
    EXPECT_EQ(saved(*view)
                  .timeline->tracks[0]
                  .clips[0]
                  .editorState->mediaZoomKeyframes.at(0)
                  .animationTimingRawValue,
              "spring");
}

} // namespace
} // namespace frambolt
