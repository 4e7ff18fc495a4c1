/*
 * Checks the lookups that relate timeline clips to each other and to a moment in time. Ownership
 * of a clip by a screen segment is decided from times alone, and constraining camera clips builds
 * on the same idea of a segment that holds them. The track lists filter what a project stores,
 * while the style target and the clip at a time fall back step by step when the first choice does
 * not apply. The cases sit on boundaries and tolerances, where a small change in a comparison
 * would show.
 */
#include "editor/model/timeline/timeline_queries.h"

#include "editor/support/timeline_editing_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::screenClip;

// Camera and screen clips share one type, and the track a clip is appended to decides its role, so
// the screen clip helper serves here as well.
TimelineClip cameraAt(double start, double duration)
{
    return screenClip(start, duration);
}

TEST(ScreenSegmentOwnership, ClipStartsDecideTheOwningSegment)
{
    const std::vector<TimelineClip> segments = {screenClip(0, 5), screenClip(5, 4)};
    struct Case {
        double start;
        double duration;
        std::size_t owner;
    };
    // The start outweighs the overlap. The clip at 4.9998 shares only 0.0002 s with the first
    // segment and 0.9998 s with the second, and still belongs to the first.
    const Case cases[] = {
        {5.0, 1, 1},     // on the boundary: the later segment
        {4.99995, 1, 1}, // within 0.0001 s before a start
        {4.9998, 1, 0},  // further before: still the first
        {0.0, 1, 0},
        {12.0, 1, 1}, // past the end, overlapping nothing: the last starting before it
    };
    for (const Case& c : cases) {
        const TimelineClip* owner = screenSegment(cameraAt(c.start, c.duration), segments);
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->id, segments[c.owner].id) << "start " << c.start;
    }
    // With no segments there is no owner, so callers have to expect a null pointer.
    EXPECT_EQ(screenSegment(cameraAt(1, 1), {}), nullptr);
}

TEST(ScreenSegmentOwnership, EqualOverlapsGoToTheLaterSegment)
{
    const std::vector<TimelineClip> segments = {screenClip(0, 1), screenClip(1, 9)};
    // The clip runs from -1 to 2 s and its start lies in neither segment, so overlap decides: 1 s
    // with the first (0 to 1) and 1 s with the second (1 to 2).
    EXPECT_EQ(screenSegment(cameraAt(-1, 3), segments)->id, segments[1].id);
}

TEST(ConstrainedCameraClips, ClampsIntoTheSegmentAndSortsByStart)
{
    const std::vector<TimelineClip> segments = {screenClip(0, 4)};
    const TimelineClip late = cameraAt(3.99, 2);
    const TimelineClip early = cameraAt(1, 1);
    // The later clip is passed first, so the order of the result comes from sorting and not from
    // the input.
    const auto clamped = constrainedCameraClips({late, early}, segments);
    ASSERT_EQ(clamped.size(), 2u);
    EXPECT_EQ(clamped[0].id, early.id);
    EXPECT_EQ(clamped[1].id, late.id);
    // Only 0.01 s of the segment is left after 3.99. A constrained clip keeps at least 0.05 s, so
    // its start is pulled back to 4 − 0.05 = 3.95.
    EXPECT_NEAR(clamped[1].startTime, 3.95, 1e-9);
    EXPECT_NEAR(clamped[1].duration, 0.05, 1e-9);
    // Without a segment to hold it a camera clip is dropped, not left where it was.
    EXPECT_TRUE(constrainedCameraClips({late}, {}).empty());
}

TEST(TimelineQueries, TrackListsKeepOnlyTheirClips)
{
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("t"));
    const TimelineClip tiny = screenClip(0, 0.005);
    const TimelineClip exact = screenClip(0, 0.01);
    const TimelineClip real = screenClip(0, 2);
    for (const auto& clip : {tiny, exact, real})
        timeline.append(clip, TimelineTrackKind::screen);
    // A clip of exactly 0.01 s is left out along with the shorter one: a length has to exceed 0.01
    // s to be listed.
    ASSERT_EQ(screenSegments(timeline).size(), 1u);
    EXPECT_EQ(screenSegments(timeline)[0].id, real.id);

    TimelineClip linked = screenClip(0, 1);
    linked.linkedClipID = real.id;
    const TimelineClip standalone = screenClip(0.5, 1);
    timeline.append(linked, TimelineTrackKind::audio);
    timeline.append(standalone, TimelineTrackKind::audio);
    const auto audio = standaloneEditorAudioClips(timeline);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].id, standalone.id);

    // The camera track does hold a clip, but with no screen segment the list of camera clips is
    // empty.
    TimelineProject noScreen = TimelineProject::empty(QStringLiteral("t"));
    noScreen.append(cameraAt(0, 2), TimelineTrackKind::camera);
    EXPECT_TRUE(editorCameraClips(noScreen).empty());
}

TEST(TimelineQueries, StyleTargetFallsBackToThePlayingThenThePlayheadSegment)
{
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("t"));
    const TimelineClip first = screenClip(0, 5);
    const TimelineClip second = screenClip(5, 5);
    timeline.append(first, TimelineTrackKind::screen);
    timeline.append(second, TimelineTrackKind::screen);
    const QUuid gone = QUuid::createUuid();
    // A selected clip that still exists wins, even while another segment plays and the playhead is
    // elsewhere. The next calls take away one choice at a time.
    EXPECT_EQ(editorStateTargetScreenClipID(timeline, first.id, second.id, 0), first.id);
    EXPECT_EQ(editorStateTargetScreenClipID(timeline, gone, second.id, 0), second.id);
    EXPECT_EQ(editorStateTargetScreenClipID(timeline, gone, std::nullopt, 1), first.id);
    // Both IDs are stale, so the playhead decides, and 5.0 on the boundary belongs to the segment
    // starting there.
    EXPECT_EQ(editorStateTargetScreenClipID(timeline, gone, gone, 5.0), second.id);
}

TEST(TimelineQueries, ClipAtTimePrefersContainingThenNearStarts)
{
    const std::vector<TimelineClip> clips = {screenClip(0, 2), screenClip(2.002, 2)};
    EXPECT_EQ(timelineClipAt(1, clips, kPlayheadLookupTolerance)->id, clips[0].id);
    // 2.0 is the end of the first clip and 0.002 s short of the second, and the second is picked.
    // Times before or after all clips give the first or the last.
    EXPECT_EQ(timelineClipAt(2.0, clips, kPlayheadLookupTolerance)->id, clips[1].id);
    EXPECT_EQ(timelineClipAt(-3, clips, kPlayheadLookupTolerance)->id, clips[0].id);
    EXPECT_EQ(timelineClipAt(9, clips, kPlayheadLookupTolerance)->id, clips[1].id);
    EXPECT_EQ(timelineClipAt(1, {}, kPlayheadLookupTolerance), nullptr);
}

} // namespace
} // namespace frambolt
