// Placing lane recordings: the fitting rules, then the editor's placement of generated
// recordings with its undo step, selection and playhead.

#include "editor/timeline/timeline_recording_placement.h"
#include "editor/support/one_segment_editor_fixture.h"
#include "project/timeline_queries.h"
#include "support/media_generator.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/clips/clip_source_durations.h"

#include <QTemporaryDir>

#include <cmath>

namespace frambolt {
namespace {

TEST(RecordingPlacementRulesTest, CameraRecordingsFitIntoTheirLayer)
{
    const struct {
        double start, recorded, layerStart, layerDuration;
        TimelinePlacedRange expected;
    } cases[] = {
        {8, 5, 0, 10, {8, 2}},          // to the layer's end
        {9.98, 5, 0, 10, {9.95, 0.05}}, // at most 0.05 s before the end
        {-3, 1, 2, 10, {2, 1}},         // before the layer: at its start
        {NAN, 1, 2, 10, {2, 1}},        {3, 0, 2, 10, {3, 0.05}},
    };
    // The last two rows cover unusable input: a start that is not a number falls back to the
    // layer's start at 2, and a recorded length of 0 still gives a clip of 0.05 s.
    for (const auto& c : cases) {
        const auto range =
            fittedCameraRecordingRange(c.start, c.recorded, c.layerStart, c.layerDuration);
        EXPECT_NEAR(range.start, c.expected.start, 1e-9) << c.start;
        EXPECT_NEAR(range.duration, c.expected.duration, 1e-9) << c.start;
    }
}

TEST(RecordingPlacementRulesTest, AudioRecordingsNeverPassTheTimelineEnd)
{
    EXPECT_EQ(fittedAudioRecordingRange(8, 30, 10), (TimelinePlacedRange{8, 2}));
    // Moving a negative start to 0 does not shorten the recording: all 3 s are kept.
    EXPECT_EQ(fittedAudioRecordingRange(-1, 3, 10), (TimelinePlacedRange{0, 3}));
    const auto tiny = fittedAudioRecordingRange(0.08, 3, 0.02); // counted as a 0.1 s timeline
    // The start may be at most 0.05 s before the end, 0.1 − 0.05 = 0.05, so 0.08 is pulled back
    // and the 3 s are cut to the 0.05 s left.
    EXPECT_NEAR(tiny.start, 0.05, 1e-9);
    EXPECT_NEAR(tiny.duration, 0.05, 1e-9);
}

// The arguments are the camera clip's start and duration, the microphone's recorded length and the
// lead of the microphone over the camera in seconds. A positive lead is skipped in the source, a
// negative one delays the clip, and either way the sound ends no later than the camera clip.
TEST(RecordingPlacementRulesTest, TheMicrophoneIsAlignedWithTheCamera)
{
    // Microphone first by 0.3 s: same start, its first 0.3 s skipped.
    const auto first = microphonePlacement(8, 2, 10, 0.3);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->start, 8, 1e-9);
    EXPECT_NEAR(first->sourceStartOffset, 0.3, 1e-9);
    EXPECT_NEAR(first->duration, 2, 1e-9);
    // Camera first by 0.2 s: the microphone starts 0.2 s later, at most 2 − 0.2 s long.
    const auto later = microphonePlacement(8, 2, 10, -0.2);
    ASSERT_TRUE(later);
    EXPECT_NEAR(later->start, 8.2, 1e-9);
    EXPECT_NEAR(later->sourceStartOffset, 0, 1e-9);
    EXPECT_NEAR(later->duration, 1.8, 1e-9);
    // A lead that is not a number counts as 0, so the 1 s recording is used whole within the 2 s
    // of camera.
    EXPECT_NEAR(microphonePlacement(8, 2, 1, NAN)->duration, 1, 1e-9);
    // At most 0.05 s left: no microphone clip.
    EXPECT_FALSE(microphonePlacement(8, 2, 0.35, 0.3));
    // Here the camera is the short side: 0.25 s less the 0.2 s delay leaves 0.05 s. In the line
    // above it is the microphone, 0.35 − 0.3.
    EXPECT_FALSE(microphonePlacement(8, 0.25, 10, -0.2));
}

// The generated media are static and shared by the tests of this suite, while each test gets its
// own editor and its own list of toasts. Tests must therefore treat the files as read-only.
class RecordingPlacementEditorTest : public test::OneSegmentEditorTest {
protected:
    // The timeline is 10 s long, and the expected durations below depend on it: a 5 s recording
    // placed at 8 keeps 2 s.
    RecordingPlacementEditorTest() : OneSegmentEditorTest(10) {}
    // A URL is set only when its file was generated. A failed generator leaves it empty, and SetUp
    // turns that into a failure of each test before its body runs.
    static void SetUpTestSuite()
    {
        s_media = new QTemporaryDir;
        const QString camera = s_media->filePath(QStringLiteral("camera-1.mp4"));
        test::GeneratedVideo video;
        video.seconds = 5;
        if (test::generateVideo(camera, video))
            s_camera = QUrl::fromLocalFile(camera);
        const QString mic = s_media->filePath(QStringLiteral("audio-1.m4a"));
        if (test::generateTone(mic, 5))
            s_mic = QUrl::fromLocalFile(mic);
        const QString still = s_media->filePath(QStringLiteral("still.png"));
        QImage(8, 8, QImage::Format_RGB32).save(still);
        s_still = QUrl::fromLocalFile(still);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the generated files, so this has to wait until
        // the last test of the suite is done.
        delete s_media;
        s_media = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(s_camera.isEmpty());
        ASSERT_FALSE(s_mic.isEmpty());
        // Toasts are collected rather than shown, so a test can check both the message of a
        // refusal and that other refusals stay silent.
        editor->controllers().timeline().recordings().setTimelineRecordingToast(
            [this](const QString& message, double) { toasts << message; });
    }
    // Lists only audio clips without a link to another clip. A placed microphone shows up here
    // because the placement leaves its link unset.
    std::vector<TimelineClip> audioClips() const
    {
        return standaloneEditorAudioClips(editor->state().editorTimeline);
    }

    static inline QTemporaryDir* s_media = nullptr;
    static inline QUrl s_camera;
    static inline QUrl s_mic;
    static inline QUrl s_still;
    QStringList toasts;
};

TEST_F(RecordingPlacementEditorTest, ACameraRecordingWithItsMicrophoneIsOneUndoStep)
{
    const TimelineProject before = editor->state().editorTimeline;
    AudioOnlyRecordingArtifact mic{s_mic, 5, std::nullopt};
    // The microphone leads by 0.3 s. The camera is cut to the 2 s left after 8, and the sound
    // starts at the same point with its first 0.3 s skipped.
    const auto placed = editor->controllers().timeline().recordings().appendRecordedCameraClip(
        s_camera, 5, 8, mic, 0.3);
    ASSERT_TRUE(placed);
    ASSERT_TRUE(placed->audioClipID);
    const auto cameras = editorCameraClips(editor->state().editorTimeline);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].id, placed->cameraClipID);
    EXPECT_NEAR(cameras[0].startTime, 8, 1e-9);
    EXPECT_NEAR(cameras[0].duration, 2, 1e-9);
    EXPECT_EQ(cameras[0].name, "camera-1.mp4");
    const auto audio = audioClips();
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].id, *placed->audioClipID);
    EXPECT_NEAR(audio[0].sourceStartOffset, 0.3, 1e-9);
    EXPECT_NEAR(audio[0].startTime, 8, 1e-9);
    // The microphone is a clip of its own, not linked to the camera clip, although both were
    // placed together.
    EXPECT_FALSE(audio[0].linkedClipID);
    ASSERT_TRUE(audio[0].editorState);
    EXPECT_TRUE(audio[0].editorState->annotations.empty());
    EXPECT_EQ(editor->state().selection.selectedCameraClipID, placed->cameraClipID);
    // Placing the recording also moves the playhead to the start of the new clip.
    EXPECT_NEAR(editor->state().playbackTime, 8, 1e-3);

    // A single undo has to remove both clips. Two separate commits would leave one of them behind
    // here.
    editor->undo();
    EXPECT_TRUE(editorCameraClips(editor->state().editorTimeline).empty());
    EXPECT_TRUE(audioClips().empty());
    EXPECT_EQ(editor->state().editorTimeline.tracks[1], before.tracks[1]);
}

TEST_F(RecordingPlacementEditorTest, AShortMicrophoneLeavesTheCameraAloneAndAudioFitsTheTimeline)
{
    AudioOnlyRecordingArtifact mic{s_mic, 5, std::nullopt};
    // The start at 9.98 is pulled back to 9.95 so that the camera keeps its minimum of 0.05 s.
    // That is too short for a microphone clip, but the camera is still placed and the call
    // succeeds.
    const auto alone = editor->controllers().timeline().recordings().appendRecordedCameraClip(
        s_camera, 5, 9.98, mic, 0.2);
    ASSERT_TRUE(alone);
    EXPECT_FALSE(alone->audioClipID); // 0.05 s of camera leave nothing for the microphone
    EXPECT_TRUE(audioClips().empty());

    // The recording is given as 30 s long, but only 2 s of timeline remain after 8.
    const auto audio =
        editor->controllers().timeline().recordings().appendRecordedStandaloneAudioClip(s_mic, 30,
                                                                                        8);
    ASSERT_TRUE(audio);
    ASSERT_EQ(audioClips().size(), 1u);
    EXPECT_NEAR(audioClips()[0].startTime, 8, 1e-9);
    EXPECT_NEAR(audioClips()[0].duration, 2, 1e-9);
    EXPECT_EQ(editor->state().selection.selectedAudioClipID, *audio);

    // Files of the wrong kind are not placed, silently.
    EXPECT_FALSE(editor->controllers().timeline().recordings().appendRecordedStandaloneAudioClip(
        s_camera, 1, 0));
    EXPECT_FALSE(editor->controllers().timeline().recordings().appendRecordedCameraClip(
        s_mic, 1, 0, std::nullopt, 0));
    // Neither the dropped microphone nor the two refused files may raise a message, unlike a
    // camera recording without a layer.
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(RecordingPlacementEditorTest, WithoutALayerACameraRecordingIsRefusedWithAToast)
{
    TimelineProject empty = editor->state().editorTimeline;
    // With the first track emptied no segment is left to hold a camera clip, so the fitting rules
    // have no layer to work with.
    empty.tracks[0].clips.clear();
    editor->commitTimeline(empty);
    EXPECT_FALSE(editor->controllers().timeline().recordings().appendRecordedCameraClip(
        s_camera, 5, 0, std::nullopt, 0));
    // Comparing the whole list also checks that the message appears exactly once.
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Camera recording needs a layer")});
}

TEST(MediaDurationForScreenClipTest, StillsTakeTwoSecondsAndMoviesTheirLength)
{
    QTemporaryDir dir;
    // The upper-case extension checks that a movie is recognised whatever the case of its suffix.
    const QString movie = dir.filePath(QStringLiteral("TAKE.MOV"));
    test::GeneratedVideo video;
    video.seconds = 3;
    ASSERT_TRUE(test::generateVideo(movie, video));
    EXPECT_NEAR(mediaDurationForScreenClip(QUrl::fromLocalFile(movie)), 3, 0.1);
    // No such image is ever written, so the 2 s cannot come from the file's content.
    EXPECT_EQ(mediaDurationForScreenClip(QUrl::fromLocalFile(dir.filePath("a.png"))), 2.0);
}

} // namespace
} // namespace frambolt
