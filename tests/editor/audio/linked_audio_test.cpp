/*
 * Checks how the audio track is kept in step with the screen and camera clips that own its linked
 * clips. Most tests fill the tracks of a bare project, hand the owners' old and new lists to a
 * synchronize function and then inspect the audio track. Comparing the two lists tells the code
 * how far an owner moved or was trimmed, and which owners are gone. Some calls also write back to
 * the owners, which then name the file their linked clip plays. Tests that depend on whether a
 * video has sound generate real one-second files; the others make do with files from a temporary
 * media folder.
 */
#include "editor/model/audio/linked_camera_audio.h"
#include "editor/model/audio/linked_screen_audio.h"

#include "support/media_generator.h"
#include "editor/support/timeline_editing_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::clipOf;

test::GeneratedVideo soundVideo()
{
    test::GeneratedVideo video;
    video.seconds = 1;
    return video;
}

// Differs from soundVideo() in the missing audio alone, so a different result for the two files
// comes from the sound.
test::GeneratedVideo silentVideo()
{
    test::GeneratedVideo video = soundVideo();
    video.withAudio = false;
    return video;
}

class LinkedAudioTest : public ::testing::Test {
protected:
    // The empty project already has its tracks, and the accessors below rely on their order: 0
    // screen, 1 camera, 2 audio.
    LinkedAudioTest() { project = TimelineProject::empty(QStringLiteral("t")); }

    // Start and duration are copied from the owner, so the pair begins in step. The offset is the
    // linked clip's own position in its source and may differ from the owner's.
    TimelineClip linkedTo(const TimelineClip& owner, const QUrl& source, double offset = 0)
    {
        TimelineClip clip = clipOf(source, owner.startTime, owner.duration);
        clip.linkedClipID = owner.id;
        clip.sourceStartOffset = offset;
        return clip;
    }
    std::vector<TimelineClip>& audio() { return project.tracks[2].clips; }
    std::vector<TimelineClip>& screen() { return project.tracks[0].clips; }
    std::vector<TimelineClip>& camera() { return project.tracks[1].clips; }

    // The track must hold the updated clips before the call, as it would after an edit. The
    // function gets the previous list separately, since the project no longer has it.
    void syncScreen(const std::vector<TimelineClip>& previous,
                    const std::vector<TimelineClip>& updated)
    {
        screen() = updated;
        synchronizeLinkedScreenAudioTrack(project, previous, updated);
    }
    void syncCamera(const std::vector<TimelineClip>& previous,
                    const std::vector<TimelineClip>& updated)
    {
        camera() = updated;
        synchronizeLinkedCameraAudioTrack(project, previous, updated);
    }

    test::MediaFolder media;
    TimelineProject project;
};

// Following means taking over the owner's start, duration and mute state, while the linked clip
// keeps its ID, file, volume and processing metadata.
TEST_F(LinkedAudioTest, ScreenLinkedClipFollowsItsOwner)
{
    TimelineClip owner = clipOf(media.file("take.mov"), 0, 5);
    owner.appliedAudioSourceURL = media.file("voice.m4a");
    owner.appliedAudioSourceStartOffset = 2.0;
    // The linked clip's offset of 4.0 deliberately differs from the owner's applied offset of 2.0.
    // If the code copied the owner's offset instead of adding the difference, the first case would
    // give 3.5 and not 5.5.
    TimelineClip linked = linkedTo(owner, media.file("voice.m4a"), 4.0);
    linked.audioVolume = 0.4;
    linked.audioProcessingMetadata =
        TimelineClipAudioProcessingMetadata{QStringLiteral("x"), {}, {}};
    audio() = {linked};

    struct Case {
        double appliedOffset;
        double expectedOffset;
    };
    // The change of the applied offset is added to the linked offset. From 2.0 to 3.5 is +1.5, so
    // 4.0 becomes 5.5. From 2.0 to -2.3 is -4.3, which would give -0.3 and is limited to 0.
    for (const Case c : {Case{3.5, 5.5}, Case{-2.3, 0}}) {
        // The previous case has already moved the clip, so each case starts from the original
        // again.
        audio() = {linked};
        TimelineClip moved = owner;
        moved.startTime = 3;
        moved.duration = 4;
        moved.isMuted = true;
        moved.appliedAudioSourceStartOffset = c.appliedOffset;
        syncScreen({owner}, {moved});
        ASSERT_EQ(audio().size(), 1u);
        const TimelineClip& result = audio()[0];
        EXPECT_EQ(result.id, linked.id);
        EXPECT_EQ(result.sourceURL, FileSystem::standardizedFileURL(linked.sourceURL));
        EXPECT_EQ(result.startTime, 3);
        EXPECT_EQ(result.duration, 4);
        EXPECT_NEAR(result.sourceStartOffset, c.expectedOffset, 1e-9);
        EXPECT_EQ(result.audioVolume, 0.4);
        EXPECT_EQ(result.audioProcessingMetadata, linked.audioProcessingMetadata);
        EXPECT_TRUE(result.isMuted);
    }

    audio() = {linked};
    syncScreen({owner}, {});
    EXPECT_TRUE(audio().empty()) << "a removed owner loses its linked clip";
}

TEST_F(LinkedAudioTest, OwnersGainOneLinkedClipFromTheirAppliedAudio)
{
    TimelineClip withApplied = clipOf(media.file("a.mov"), 0, 5);
    withApplied.appliedAudioSourceURL = media.file("applied.m4a");
    withApplied.appliedAudioSourceStartOffset = 1.5;
    // Above the range on purpose: the linked clip built from this owner further down gets 1.0.
    withApplied.audioVolume = 1.4;
    TimelineClip appliedGone = clipOf(media.file("b.mov"), 5, 5);
    appliedGone.appliedAudioSourceURL = media.missing("gone.m4a");

    // Two clips are linked to one owner, and one of them has to go. The cleaned one stays although
    // it comes second, so the choice does not depend on the order in the track.
    TimelineClip plain = linkedTo(withApplied, media.file("a.mov"));
    TimelineClip cleaned = linkedTo(withApplied, media.file("cleanvoice-a.m4a"));
    audio() = {plain, cleaned};
    syncScreen({withApplied, appliedGone}, {withApplied, appliedGone});
    ASSERT_EQ(audio().size(), 1u);
    EXPECT_EQ(audio()[0].id, cleaned.id) << "cleaned audio wins";
    // The owner now plays the preferred clip's file.
    EXPECT_EQ(screen()[0].appliedAudioSourceURL,
              FileSystem::standardizedFileURL(cleaned.sourceURL));

    // With no linked clip left, one has to be built from the owner's applied audio. It takes the
    // applied offset of 1.5 along. The second owner gets none, because its applied file does not
    // exist.
    audio().clear();
    screen() = {withApplied, appliedGone};
    syncScreen({withApplied, appliedGone}, {withApplied, appliedGone});
    ASSERT_EQ(audio().size(), 1u) << "an applied file that is gone builds nothing";
    EXPECT_EQ(audio()[0].linkedClipID, withApplied.id);
    EXPECT_EQ(audio()[0].sourceStartOffset, 1.5);
    EXPECT_EQ(audio()[0].audioVolume, 1.0);
}

TEST_F(LinkedAudioTest, ClipsWhoseFileIsMissingStayOfflineAndShortClipsGo)
{
    const TimelineClip owner = clipOf(media.file("a.mov"), 0, 5);
    TimelineClip offlineLinked = linkedTo(owner, media.file("voice.m4a"));
    TimelineClip offlineStandalone = clipOf(media.file("music.mp3"), 1, 3);
    // The limit lies between these two lengths: a clip of 0.01 s is dropped and one of 0.011 s
    // stays.
    TimelineClip tooShort = clipOf(media.file("blip.wav"), 0, 0.01);
    TimelineClip justLongEnough = clipOf(media.file("click.wav"), 0, 0.011);
    audio() = {offlineLinked, offlineStandalone, tooShort, justLongEnough};
    // Removed only after the clips were made, so the clips still point to a path where nothing is
    // left.
    media.remove(offlineLinked.sourceURL);
    media.remove(offlineStandalone.sourceURL);

    TimelineClip moved = owner;
    moved.startTime = 2;
    syncScreen({owner}, {moved});
    ASSERT_EQ(audio().size(), 3u);
    // The result is ordered by start time: 0, then 1, then 2 for the linked clip that moved with
    // its owner. It was first in the list before the call.
    EXPECT_EQ(audio()[0].id, justLongEnough.id);
    EXPECT_EQ(audio()[1].id, offlineStandalone.id);
    EXPECT_EQ(audio()[2].id, offlineLinked.id);
    EXPECT_EQ(audio()[2].startTime, 2) << "offline clips still follow their owner";
    EXPECT_TRUE(isOfflineClip(audio()[1]));
    EXPECT_TRUE(isOfflineClip(audio()[2]));
    EXPECT_FALSE(isOfflineClip(audio()[0]));
}

TEST_F(LinkedAudioTest, WriteBackChangesOnlyOwnersThatPlayAnotherFile)
{
    const TimelineClip ownFile = clipOf(media.file("a.mov"), 0, 5);
    const TimelineClip other = clipOf(media.file("b.mov"), 5, 5);
    // The first linked clip plays its owner's own file, so the owner needs no override and stays
    // equal to what it was. The second plays a dub, and its file and offset go to the owner.
    audio() = {linkedTo(ownFile, ownFile.sourceURL), linkedTo(other, media.file("dub.m4a"), 0.5)};
    screen() = {ownFile, other};
    const TimelineProject written = timelinePersistingAppliedAudioOverrides(project);
    EXPECT_EQ(written.tracks[0].clips[0], ownFile);
    EXPECT_EQ(written.tracks[0].clips[1].appliedAudioSourceURL,
              FileSystem::standardizedFileURL(media.file("dub.m4a")));
    EXPECT_EQ(written.tracks[0].clips[1].appliedAudioSourceStartOffset, 0.5);

    // Nothing needs preserving when the linked clip plays the owner's own file.
    EXPECT_FALSE(preservedLinkedAudioSourceURL(audio()[0], ownFile, fileExistsAtURL));
    TimelineClip gone = linkedTo(other, media.missing("lost.m4a"));
    EXPECT_EQ(preservedLinkedAudioSourceURL(gone, other, fileExistsAtURL),
              FileSystem::standardizedFileURL(gone.sourceURL))
        << "a missing file is kept; the clip is offline";

    TimelineProject noAudioTrack = project;
    // Without an audio track there is nowhere to put or remove linked clips. The call must then
    // leave the project as it is, even though an owner was removed.
    noAudioTrack.tracks.erase(noAudioTrack.tracks.begin() + 2);
    const TimelineProject before = noAudioTrack;
    synchronizeLinkedScreenAudioTrack(noAudioTrack, {ownFile}, {});
    EXPECT_EQ(noAudioTrack, before);
}

TEST_F(LinkedAudioTest, CameraClipsWithSoundGetKeepAndLoseTheirLinkedClip)
{
    const QString withSound = media.path("camera.mov");
    const QString silent = media.path("silent.mp4");
    ASSERT_TRUE(test::generateVideo(withSound, soundVideo()));
    ASSERT_TRUE(test::generateVideo(silent, silentVideo()));
    TimelineClip cam = clipOf(QUrl::fromLocalFile(withSound), 0, 4);
    cam.audioVolume = 1.5;
    // Neither the silent video nor the still picture may get linked audio.
    const TimelineClip quiet = clipOf(QUrl::fromLocalFile(silent), 4, 2);
    const TimelineClip picture = clipOf(media.file("still.png"), 6, 2);

    // An empty previous list makes all three clips new. The camera clip's volume of 1.5 is limited
    // to 1.0 in its linked clip.
    syncCamera({}, {cam, quiet, picture});
    ASSERT_EQ(audio().size(), 1u) << "only the camera clip with sound gets linked audio";
    const TimelineClip linked = audio()[0];
    EXPECT_EQ(linked.linkedClipID, cam.id);
    EXPECT_EQ(linked.sourceURL, FileSystem::standardizedFileURL(cam.sourceURL));
    EXPECT_EQ(linked.audioVolume, 1.0);
    EXPECT_EQ(linked.zoomPlaybackRate, 1);

    // A head trim of 2 s advances linked audio that plays a file of its own.
    audio()[0].sourceURL = media.file("mic.m4a");
    audio()[0].sourceStartOffset = 1;
    TimelineClip trimmed = cam;
    // The source offset goes from 0 to 2, so the linked offset of 1 becomes 3. Start and duration
    // are simply taken from the owner.
    trimmed.sourceStartOffset = 2;
    trimmed.startTime = 2;
    trimmed.duration = 2;
    syncCamera({cam, quiet, picture}, {trimmed, quiet, picture});
    ASSERT_EQ(audio().size(), 1u);
    EXPECT_EQ(audio()[0].id, linked.id);
    EXPECT_EQ(audio()[0].startTime, 2);
    EXPECT_EQ(audio()[0].sourceStartOffset, 3);

    // Its file goes missing: the linked clip stays, offline.
    media.remove(media.file("mic.m4a"));
    TimelineClip movedAgain = trimmed;
    movedAgain.startTime = 2.5;
    syncCamera({trimmed, quiet, picture}, {movedAgain, quiet, picture});
    ASSERT_EQ(audio().size(), 1u);
    EXPECT_EQ(audio()[0].sourceURL, FileSystem::standardizedFileURL(media.missing("mic.m4a")));
    EXPECT_EQ(audio()[0].startTime, 2.5);
    EXPECT_TRUE(isOfflineClip(audio()[0]));

    // An offline linked clip is kept for as long as its owner exists; once the owner goes, it goes
    // too.
    syncCamera({movedAgain, quiet, picture}, {quiet, picture});
    EXPECT_TRUE(audio().empty());
}

TEST_F(LinkedAudioTest, UnlinkedAudioOfOneOverlappingCameraClipIsAdopted)
{
    ASSERT_TRUE(test::generateVideo(media.path("cam.mov"), soundVideo()));
    const QUrl file = QUrl::fromLocalFile(media.path("cam.mov"));
    const TimelineClip camA = clipOf(file, 0, 4);
    const TimelineClip camB = clipOf(file, 3, 4);
    const TimelineClip loose = clipOf(file, 0.5, 1);
    // The loose clip plays the same file and lies from 0.5 to 1.5 s, within the camera clip's 0 to
    // 4 s.
    EXPECT_EQ(linkedCameraClipID(loose, {camA}), camA.id);
    // From 3.5 to 3.7 s both camera clips are running, A until 4 and B from 3. With two candidates
    // no owner is chosen.
    EXPECT_EQ(linkedCameraClipID(clipOf(file, 3.5, 0.2), {camA, camB}), std::nullopt);
    // Clips without length can't overlap in the usual sense, yet starts 0.02 s apart still count
    // as a match.
    EXPECT_EQ(linkedCameraClipID(clipOf(file, 0.02, 0), {clipOf(file, 0, 0)}).has_value(), true);

    audio() = {loose};
    // The owner did not change, but the call still links the loose clip. It keeps its ID and is
    // stretched from 0.5–1.5 s to the owner's 0–4 s.
    syncCamera({camA}, {camA});
    ASSERT_EQ(audio().size(), 1u);
    EXPECT_EQ(audio()[0].id, loose.id);
    EXPECT_EQ(audio()[0].linkedClipID, camA.id);
    EXPECT_EQ(audio()[0].startTime, 0);
    EXPECT_EQ(audio()[0].duration, 4);
}

TEST_F(LinkedAudioTest, SourceReplacementRelinksTheNewFilesSound)
{
    const QString newFile = media.path("retake.mp4");
    ASSERT_TRUE(test::generateVideo(newFile, soundVideo()));
    TimelineClip cam = clipOf(media.file("old.mov"), 0, 3);
    // Plays a separate microphone file at an offset of 2. After the replacement that file and
    // offset no longer apply, whereas the ID and the volume of 0.3 carry over.
    TimelineClip old = linkedTo(cam, media.file("old-mic.m4a"), 2);
    old.audioVolume = 0.3;
    audio() = {old};
    // The clip gets its new source before the refresh, which looks the clip up by its ID and links
    // the sound of the file it has by then.
    cam.sourceURL = QUrl::fromLocalFile(newFile);
    camera() = {cam};
    refreshLinkedAudioAfterCameraSourceReplacement(project, cam.id, {cam});
    ASSERT_EQ(audio().size(), 1u);
    EXPECT_EQ(audio()[0].id, old.id);
    EXPECT_EQ(audio()[0].audioVolume, 0.3);
    EXPECT_EQ(audio()[0].name, QStringLiteral("retake.mp4"));
    EXPECT_EQ(audio()[0].sourceStartOffset, 0);
}

} // namespace
} // namespace frambolt
