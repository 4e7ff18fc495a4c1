// Clip volume and mute: the percentage text, the linked audio-track clips that follow, and one
// undo step and one save per slider drag, through the real editor.

#include "editor/audio/clip_audio_controller.h"
#include "editor/model/audio/clip_audio_levels.h"
#include "editor/shell/frambolt_editor_view.h"

#include "editor/support/editor_view_test_support.h"
#include "editor/support/timeline_editing_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace frambolt::test;

// Text is limited to 0–100 % and then rounded to a whole number. 0.125 gives exactly 12.5, so it
// shows that a half goes up to "13%", where rounding to even would give "12%".
TEST(ClipAudioLevels, PercentTextLimitsAndRoundsHalvesAway)
{
    struct Case {
        double volume;
        const char* text;
    };
    // -0.3 and 1.7 lie outside the range and read as its ends. NaN needs a case of its own because
    // ordinary comparisons with it are false, and it has to read "0%".
    for (const Case c : {Case{-0.3, "0%"}, Case{0.125, "13%"}, Case{1.7, "100%"}, Case{0.4, "40%"},
                         Case{std::nan(""), "0%"}, Case{1, "100%"}})
        EXPECT_EQ(formattedAudioVolume(c.volume), QString::fromLatin1(c.text)) << c.volume;
}

// Builds a timeline by hand, with no editor: one screen clip, one camera clip, a linked audio clip
// for each, and a music clip that belongs to neither. The edit functions return a changed copy or
// nothing, so each test can start again from the same timeline.
class ClipAudioLevelsTimeline : public ::testing::Test {
protected:
    ClipAudioLevelsTimeline()
    {
        timeline = TimelineProject::empty(QStringLiteral("t"));
        screen = clipOf(media.file(QStringLiteral("take.mov")), 0, 5);
        camera = clipOf(media.file(QStringLiteral("face.mov")), 0, 5);
        screenAudio = clipOf(media.file(QStringLiteral("take.mov")), 0, 5);
        // The link is the owner's ID held by the audio clip. The audio track finds its owner
        // through this value, not through the file name or the position.
        screenAudio.linkedClipID = screen.id;
        // Differs from the screen clip's own volume of 1, so that setting the screen clip to 1.0
        // still has something to change.
        screenAudio.audioVolume = 0.5;
        cameraAudio = clipOf(media.file(QStringLiteral("face.m4a")), 0, 5);
        cameraAudio.linkedClipID = camera.id;
        standalone = clipOf(media.file(QStringLiteral("music.m4a")), 1, 3);
        timeline.append(screen, TimelineTrackKind::screen);
        timeline.append(camera, TimelineTrackKind::camera);
        timeline.append(screenAudio, TimelineTrackKind::audio);
        timeline.append(cameraAudio, TimelineTrackKind::audio);
        timeline.append(standalone, TimelineTrackKind::audio);
    }
    // Track 2 is the audio track, and the index follows the order of the append calls: 0 is the
    // screen's linked clip, 1 the camera's, 2 the standalone one. Changing that order in the
    // constructor would make the tests check the wrong clip.
    const TimelineClip& audioClip(const TimelineProject& t, int index)
    {
        return t.tracks[2].clips[std::size_t(index)];
    }

    MediaFolder media;
    TimelineProject timeline;
    TimelineClip screen, camera, screenAudio, cameraAudio, standalone;
};

TEST_F(ClipAudioLevelsTimeline, LinkedClipsFollowAndOnlyRealChangesCount)
{
    // The screen clip is at 1 already; its linked clip at 0.5 alone makes it a change.
    auto changed = timelineWithClipVolume(timeline, AudioLevelClipKind::screen, screen.id, 1.0);
    ASSERT_TRUE(changed);
    EXPECT_EQ(audioClip(*changed, 0).audioVolume, 1.0);
    // Both clips now play at 1.0, and 1.00005 comes down to the same level, so no changed timeline
    // is returned.
    EXPECT_FALSE(timelineWithClipVolume(*changed, AudioLevelClipKind::screen, screen.id, 1.00005));

    // Limited to 0…1; the camera's linked clip follows, the standalone one does not.
    changed = timelineWithClipVolume(timeline, AudioLevelClipKind::camera, camera.id, 1.2);
    EXPECT_FALSE(changed); // 1.2 is 1, which both already play
    // Limited to 0, which differs from the 1.0 that both camera clips play at, so this one is a
    // change.
    changed = timelineWithClipVolume(timeline, AudioLevelClipKind::camera, camera.id, -0.3);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->tracks[1].clips[0].audioVolume, 0.0);
    EXPECT_EQ(audioClip(*changed, 1).audioVolume, 0.0);
    EXPECT_EQ(audioClip(*changed, 2).audioVolume, 1.0);

    // A linked clip is not a standalone clip; an unknown ID changes nothing.
    EXPECT_FALSE(
        timelineWithClipVolume(timeline, AudioLevelClipKind::standaloneAudio, cameraAudio.id, 0.2));
    EXPECT_FALSE(
        timelineWithClipVolume(timeline, AudioLevelClipKind::screen, QUuid::createUuid(), 0.2));
    // Reading the volume of a clip that can't be found gives full volume, not 0 or an error.
    EXPECT_EQ(clipAudioVolume(timeline, AudioLevelClipKind::camera, QUuid::createUuid()), 1.0);

    // Muting a camera clip mutes its linked clip; the same value again is no change.
    auto muted = timelineWithClipMuted(timeline, AudioLevelClipKind::camera, camera.id, true);
    ASSERT_TRUE(muted);
    EXPECT_TRUE(muted->tracks[1].clips[0].isMuted);
    EXPECT_TRUE(audioClip(*muted, 1).isMuted);
    EXPECT_FALSE(audioClip(*muted, 2).isMuted);
    // Uses the already muted copy; with the untouched timeline the call would be a change again.
    EXPECT_FALSE(timelineWithClipMuted(*muted, AudioLevelClipKind::camera, camera.id, true));
}

// Runs the audio commands through an open editor and counts undo steps and saves. The session's
// timeline must be filled before open(), because the editor is created from that session.
class ClipAudioCommandsTest : public EditorViewTest {
protected:
    void SetUp() override
    {
        camera = clipOf(media.file(QStringLiteral("face.mov")), 0, 5);
        cameraAudio = clipOf(media.file(QStringLiteral("face.m4a")), 0, 5);
        cameraAudio.linkedClipID = camera.id;
        session.timeline.append(clipOf(media.file(QStringLiteral("take.mov")), 0, 5),
                                TimelineTrackKind::screen);
        session.timeline.append(camera, TimelineTrackKind::camera);
        session.timeline.append(cameraAudio, TimelineTrackKind::audio);
        editor = open();
        TimelineEditingServices& services = editor->timelineContext().services();
        // The original callback is kept and called by the wrapper, so the project is still written
        // while the count goes up. The last check of the test reads the saved project and needs
        // that write.
        auto save = services.saveProject;
        services.saveProject = [this, save] {
            ++saves;
            save();
        };
    }
    std::size_t steps() const { return editor->undoHistory().undoEntries().size(); }
    double cameraVolume() const
    {
        return clipAudioVolume(editor->state().editorTimeline, AudioLevelClipKind::camera,
                               camera.id);
    }

    std::unique_ptr<FramboltEditorView> editor;
    TimelineClip camera, cameraAudio;
    int saves = 0;
};

TEST_F(ClipAudioCommandsTest, DragIsOneStepAndOneSaveAtReleaseResetAndMuteAreSteps)
{
    ClipAudioController& audio = editor->controllers().clipAudio();
    const std::size_t steps0 = steps();
    // Four values of one drag. They share a single undo step, and nothing is saved until the drag
    // is finished.
    for (double v : {0.9, 0.7, 0.55, 0.4})
        audio.dragAudioVolume(AudioLevelClipKind::camera, camera.id, v);
    EXPECT_EQ(steps(), steps0 + 1);
    EXPECT_EQ(saves, 0);
    audio.finishAudioVolumeDrag();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(cameraVolume(), 0.4);
    // The linked audio clip follows during the drag as well, so both clips end at 0.4.
    EXPECT_EQ(editor->state().editorTimeline.tracks[2].clips[0].audioVolume, 0.4);
    editor->undo();
    // One undo goes back to 1.0, the volume before the drag, and not to 0.55, the value before the
    // last one.
    EXPECT_EQ(cameraVolume(), 1.0);
    editor->redo();

    // Starts the count afresh, so that saves made by the undo and redo above don't mix with the
    // one expected from the reset.
    saves = 0;
    audio.resetAudioVolume(AudioLevelClipKind::camera, camera.id);
    EXPECT_EQ(cameraVolume(), 1.0);
    EXPECT_EQ(steps(), steps0 + 2);
    EXPECT_EQ(saves, 1);
    audio.resetAudioVolume(AudioLevelClipKind::camera, camera.id); // at 100 %: nothing
    EXPECT_EQ(steps(), steps0 + 2);

    audio.setCameraClipMuted(camera.id, true);
    // Repeats the value already set. The count rises from two steps to three over both calls, so
    // the repeat records nothing.
    audio.setCameraClipMuted(camera.id, true);
    EXPECT_EQ(steps(), steps0 + 3);
    EXPECT_TRUE(editor->state().editorTimeline.tracks[2].clips[0].isMuted);
    audio.setCameraClipMuted(camera.id, false);
    EXPECT_FALSE(editor->state().editorTimeline.tracks[2].clips[0].isMuted);
    EXPECT_EQ(saved(*editor).timeline->tracks[1].clips[0].isMuted, false);
}

} // namespace
} // namespace frambolt
