/*
 * Exercises the commit of a new list of camera clips to the timeline and the rule that decides
 * which audio belongs to a camera clip. The fixture lays out one screen segment with two camera
 * clips on it and a linked microphone clip for each; the tests pass a changed list to
 * applyCameraTrackClips and then read the tracks, the selection, the save counter and the undo
 * history. The last test calls isAudioClipLinked directly, without the fixture.
 */
#include "editor/clips/camera_track_commit.h"

#include "editor/support/timeline_editing_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::clipOf;

class CameraTrackCommitTest : public test::TimelineEditingFixture {
protected:
    CameraTrackCommitTest()
    {
        // Resulting layout: the segment runs from 0 to 10, the first camera clip from 1 to 3 and
        // the second from 5 to 7. The audio clips are made after their owners because they copy
        // the owner's id, start and duration.
        segment = clipOf(media.file("screen.mov"), 0, 10);
        screenTrack() = {segment};
        first = clipOf(media.file("first.mov"), 1, 2);
        second = clipOf(media.file("second.mov"), 5, 2);
        firstAudio = linkedTo(first);
        secondAudio = linkedTo(second);
        cameraTrack() = {first, second};
        audioTrack() = {firstAudio, secondAudio};
    }

    TimelineClip linkedTo(const TimelineClip& owner)
    {
        // The separately recorded microphone of the camera clip.
        const QString mic = QFileInfo(owner.sourceURL.toLocalFile()).baseName() + "-mic.m4a";
        TimelineClip audio = clipOf(media.file(mic), owner.startTime, owner.duration);
        // The microphone has a different file from its owner, so this id is what ties the two
        // together.
        audio.linkedClipID = owner.id;
        return audio;
    }
    std::vector<QUuid> ids(const std::vector<TimelineClip>& clips)
    {
        std::vector<QUuid> result;
        for (const TimelineClip& clip : clips)
            result.push_back(clip.id);
        return result;
    }

    test::MediaFolder media;
    TimelineClip segment, first, second, firstAudio, secondAudio;
};

TEST_F(CameraTrackCommitTest, AClipLeftOutGoesWithItsLinkedAudioAndItsSelection)
{
    // The clip about to be left out is selected, so the commit has to clear the selection as well,
    // or it would point to a clip that is gone.
    state.selection.selectedCameraClipID = first.id;
    applyCameraTrackClips(context, {second}, false);
    EXPECT_EQ(ids(cameraTrack()), std::vector<QUuid>{second.id});
    EXPECT_EQ(ids(audioTrack()), std::vector<QUuid>{secondAudio.id});
    EXPECT_EQ(state.selection.selectedCameraClipID, std::nullopt);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(history.undoEntries().empty());

    state.selection.selectedCameraClipID = second.id;
    // The list equals what is already on the track, yet the commit still saves once, because the
    // last argument asks for it. The selection stays, since its clip survives.
    applyCameraTrackClips(context, {second}, true);
    EXPECT_EQ(state.selection.selectedCameraClipID, second.id);
    EXPECT_EQ(saves, 1);
}

TEST_F(CameraTrackCommitTest, ClipsAreFittedIntoTheirSegmentAndDroppedWithoutOne)
{
    TimelineClip late = second;
    late.startTime = 30; // past every segment: kept, fitted into the last one
    // Passed in the wrong order on purpose: the track must come out sorted by start time.
    applyCameraTrackClips(context, {late, first}, false);
    ASSERT_EQ(ids(cameraTrack()), (std::vector<QUuid>{first.id, late.id}));
    // The segment ends at 10 and a clip keeps at least 0.05 s, which leaves 9.95 as the latest
    // start.
    EXPECT_NEAR(cameraTrack()[1].startTime, 9.95, 1e-9);
    EXPECT_NEAR(cameraTrack()[1].duration, 0.05, 1e-9);
    EXPECT_NEAR(audioTrack()[1].startTime, 9.95, 1e-9); // its sound moved along

    // With no segment left there is nothing to fit a clip into, so the clips are dropped and not
    // moved.
    screenTrack().clear();
    applyCameraTrackClips(context, {first, second}, false);
    EXPECT_TRUE(cameraTrack().empty());
}

TEST_F(CameraTrackCommitTest, AnOfflineClipAndItsAudioSurviveACommitOfAnotherClip)
{
    // The file disappears while its clip is still in the committed list; a missing file alone must
    // not remove the clip or its audio.
    media.remove(first.sourceURL);
    TimelineClip moved = second;
    moved.startTime = 6;
    applyCameraTrackClips(context, {first, moved}, true);
    EXPECT_EQ(ids(cameraTrack()), (std::vector<QUuid>{first.id, second.id}));
    ASSERT_EQ(ids(audioTrack()), (std::vector<QUuid>{firstAudio.id, secondAudio.id}));
    EXPECT_EQ(audioTrack()[1].startTime, 6);
}

TEST_F(CameraTrackCommitTest, WithoutACameraTrackNothingHappens)
{
    state.editorTimeline.tracks.erase(state.editorTimeline.tracks.begin() + 1);
    // Copied after the track was erased, so the comparison shows that the commit neither changed
    // the other tracks nor added a new one.
    const TimelineProject before = state.editorTimeline;
    applyCameraTrackClips(context, {}, true);
    EXPECT_EQ(state.editorTimeline, before);
    EXPECT_EQ(saves, 0);
}

TEST(IsAudioClipLinked, ByIDOrBySharingTheFileOverAnOverlappingSpan)
{
    const QUrl take = QUrl::fromLocalFile(QStringLiteral("/media/take.mov"));
    // Names the same file as take with a redundant path step, so comparing the raw URLs would miss
    // the match.
    const QUrl sameTake = QUrl::fromLocalFile(QStringLiteral("/media/./take.mov"));
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/media/other.m4a"));
    const TimelineClip clip = clipOf(take, 2, 3);
    TimelineClip byID = clipOf(other, 20, 1);
    byID.linkedClipID = clip.id;
    // Overlaps the clip from 4 to 5 in the same file. Its foreign id does not rule out the match
    // by file.
    TimelineClip linkedElsewhere = clipOf(take, 4, 1);
    linkedElsewhere.linkedClipID = QUuid::createUuid();
    // Both start and end at 7. Such a pair counts as overlapping, while spans that merely touch, 0
    // to 2 against 2 to 5, do not.
    const TimelineClip zeroA = clipOf(take, 7, 0);
    const TimelineClip zeroB = clipOf(take, 7, 0);
    const struct {
        const char* what;
        TimelineClip owner, audio;
        bool linked;
    } cases[] = {
        {"linked by ID, other file, far away", clip, byID, true},
        {"same file overlapping", clip, clipOf(sameTake, 4, 2), true},
        {"same file ending where the clip starts", clip, clipOf(take, 0, 2), false},
        {"other file overlapping", clip, clipOf(other, 2, 3), false},
        {"linked to another clip but same file overlapping", clip, linkedElsewhere, true},
        {"two zero-length clips of one file", zeroA, zeroB, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAudioClipLinked(c.owner, c.audio), c.linked) << c.what;
}

} // namespace
} // namespace frambolt
