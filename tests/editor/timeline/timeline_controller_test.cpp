// The timeline controller over the commit-port fixture: a lane toggle flips its whole row in
// one commit and leaves an empty row alone; muting the camera row takes the sound linked to
// its clips along, hiding it does not; the scroll offset ignores sub-point moves and is
// clamped again when the viewport narrows.

#include "editor/timeline/timeline_controller.h"

#include "editor/support/commit_port_fixture.h"
#include "project/timeline_queries.h"
#include "support/temp_home.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt::test {
namespace {

// Members are built in declaration order and each needs the ones before it: port takes session and
// settings by name, and timeline takes port and its viewport writer. Reordering them would hand a
// constructor an object that does not exist yet. The home directory comes from the base class, so
// it is ready before any of them.
class TimelineControllerTest : public TempHomeTest {
protected:
    TimelineClip clip(const QString& file, double start, double duration)
    {
        TimelineClip made;
        made.id = QUuid::createUuid();
        made.sourceURL = QUrl::fromLocalFile(home.filePath(file));
        made.startTime = start;
        made.duration = duration;
        return made;
    }
    // Writes the clips straight into the arranged state instead of going through a commit. That
    // keeps the port's counters at zero during setup, which is why a test can expect exactly one
    // commit after its first toggle.
    void setTrack(TimelineTrackKind kind, std::vector<TimelineClip> clips)
    {
        firstTrack(port.arrangedState().editorTimeline, kind)->clips = std::move(clips);
    }
    // Looks the track up again on each call, so an assertion after a toggle reads the state as it
    // is then, not a vector fetched before the commit.
    const std::vector<TimelineClip>& track(TimelineTrackKind kind) const
    {
        return firstTrack(port.state().editorTimeline, kind)->clips;
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    EditorSession session =
        CommitPortFixture::testSession(home.filePath(QStringLiteral("take.mov")), 10);
    CommitPortFixture port{session, settings, home.filePath(QStringLiteral("Projects"))};
    TimelineController timeline{port, port.writers().timelineViewport(), {}};
};

TEST_F(TimelineControllerTest, ARowWithNothingInItIsLeftAlone)
{
    // A full copy, so the comparison in the loop covers the whole timeline and not only the row
    // being toggled.
    const TimelineProject before = port.state().editorTimeline;
    const std::pair<const char*, void (TimelineLaneToggles::*)()> toggles[] = {
        {"mute screen", &TimelineLaneToggles::toggleMuteAllScreenTimelineLayers},
        {"hide screen", &TimelineLaneToggles::toggleHideAllScreenTimelineLayers},
        {"mute camera", &TimelineLaneToggles::toggleMuteAllCameraTimelineLayers},
        {"hide camera", &TimelineLaneToggles::toggleHideAllCameraTimelineLayers},
        {"mute audio", &TimelineLaneToggles::toggleMuteAllStandaloneAudioTimelineLayers},
        {"hide audio", &TimelineLaneToggles::toggleHideAllStandaloneAudioTimelineLayers},
        {"hide text", &TimelineLaneToggles::toggleHideAllTextTimelineLayers},
        {"hide shapes", &TimelineLaneToggles::toggleHideAllShapeTimelineLayers},
    };
    // All eight toggles run on the same fixture without a reset. The expected counts are therefore
    // totals: zero after the last toggle also means zero for those before it.
    for (const auto& [name, toggle] : toggles) {
        SCOPED_TRACE(name);
        (timeline.lanes().*toggle)();
        EXPECT_EQ(port.state().editorTimeline, before);
        EXPECT_EQ(port.timelineCommits, 0);
        EXPECT_EQ(port.saves, 0);
        EXPECT_EQ(port.stateChanges, 0);
        // A toggle that returns early must leave no scope open, or work done later on the port
        // would still count as nested in it.
        EXPECT_EQ(port.scopeDepth(), 0);
    }
}

TEST_F(TimelineControllerTest, MutingTheCameraRowMutesItsLinkedSoundAndHidingItDoesNot)
{
    // The row starts mixed, one clip audible from 0 to 4 s and one already muted from 4 to 6 s.
    // Only the first has a linked sound, and the voice clip has no link at all, so the test can
    // tell the two kinds of audio clip apart.
    TimelineClip camera = clip(QStringLiteral("camera.mov"), 0, 4);
    TimelineClip mutedCamera = clip(QStringLiteral("camera2.mov"), 4, 2);
    mutedCamera.isMuted = true;
    TimelineClip linked = clip(QStringLiteral("mic.m4a"), 0, 4);
    linked.linkedClipID = camera.id;
    TimelineClip voice = clip(QStringLiteral("voice.m4a"), 6, 2);
    setTrack(TimelineTrackKind::camera, {camera, mutedCamera});
    setTrack(TimelineTrackKind::audio, {linked, voice});

    // Not every clip is muted: the toggle mutes the whole row, in one commit.
    timeline.lanes().toggleMuteAllCameraTimelineLayers();
    // Two clips on two different tracks changed, the camera clip and its sound, yet they share a
    // single commit.
    EXPECT_EQ(port.timelineCommits, 1);
    for (const TimelineClip& c : track(TimelineTrackKind::camera))
        EXPECT_TRUE(c.isMuted);
    EXPECT_TRUE(track(TimelineTrackKind::audio)[0].isMuted);
    EXPECT_FALSE(track(TimelineTrackKind::audio)[1].isMuted) << "a sound of its own stays";

    // Now each camera clip is muted, so the same call unmutes the row. The earlier mix is not
    // restored: the second clip was muted before the first toggle and ends up audible too.
    timeline.lanes().toggleMuteAllCameraTimelineLayers();
    for (const TimelineClip& c : track(TimelineTrackKind::camera))
        EXPECT_FALSE(c.isMuted);
    EXPECT_FALSE(track(TimelineTrackKind::audio)[0].isMuted);

    // After the unmute nothing on the camera row is hidden, so this call hides both clips. The
    // linked sound must keep its own hidden flag.
    timeline.lanes().toggleHideAllCameraTimelineLayers();
    for (const TimelineClip& c : track(TimelineTrackKind::camera))
        EXPECT_TRUE(c.isHidden);
    EXPECT_FALSE(track(TimelineTrackKind::audio)[0].isHidden);
    // Three toggles, three commits: the linked sound never adds one of its own.
    EXPECT_EQ(port.timelineCommits, 3);
    EXPECT_EQ(port.scopeDepth(), 0);
}

TEST_F(TimelineControllerTest, TheScrollOffsetIgnoresSubPointMovesAndFollowsANarrowerViewport)
{
    // The viewport width is set first because the zoomed width derives from it: 400 points at 400
    // percent give 1600. The largest offset is then 1600 − 400 = 1200, so the scroll below goes to
    // the very end of the track.
    timeline.view().updateTimelineTrackViewportWidth(400);
    timeline.view().setTimelineZoomPercent(400);
    ASSERT_DOUBLE_EQ(timeline.view().zoomedTimelineTrackWidth(), 1600);
    timeline.view().setTimelineHorizontalScrollOffset(1200);
    EXPECT_DOUBLE_EQ(port.state().timelineViewport.timelineHorizontalScrollOffset, 1200);

    // Taken after the setup calls, which change the state themselves, so the comparison below
    // counts only the two small moves.
    const int changes = port.stateChanges;
    timeline.view().setTimelineHorizontalScrollOffset(1200.4);
    // The width differs by 0.3 of a point, so the stored 400 stays and no state change is
    // reported.
    timeline.view().updateTimelineTrackViewportWidth(400.3);
    EXPECT_DOUBLE_EQ(port.state().timelineViewport.timelineHorizontalScrollOffset, 1200);
    EXPECT_DOUBLE_EQ(port.state().timelineViewport.timelineTrackViewportWidth, 400);
    EXPECT_EQ(port.stateChanges, changes);

    // Half the viewport: the track is 800 wide, so the offset can be at most 600.
    timeline.view().updateTimelineTrackViewportWidth(200);
    // 800 − 200 = 600. The resize alone brings the offset down from 1200, with no scroll call in
    // between.
    EXPECT_DOUBLE_EQ(port.state().timelineViewport.timelineHorizontalScrollOffset, 600);
    EXPECT_EQ(port.scopeDepth(), 0);
}

} // namespace
} // namespace frambolt::test
