// The timeline a stopped recording opens as: common length, offsets, clips and the lists of
// clips whose sound the editor captions and cleans up.
#include "capture/recording/recording_timeline_assembly.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace frambolt {
namespace {

// Every moment lies on one fixed day, so the differences between two of them come from the
// arguments alone; msec carries the tenths of a second the offset checks need.
QDateTime at(int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(2026, 3, 7), QTime(hour, minute, second, msec));
}

// Builds a consistent take that each case then alters in one or two fields. cameraAudio only
// matters when withCamera is set, since it is stored in the camera artifact.
RecordingTimelineInputs inputs(bool withCamera, bool cameraAudio = true)
{
    RecordingTimelineInputs in;
    in.screen.url = QUrl::fromLocalFile(QStringLiteral("/captures/take.mov"));
    in.screen.duration = 30.0;
    in.optimizationTargets = {{in.screen.url, QStringLiteral("screen")}};
    in.timelineStartedAt = at(10, 0, 0);
    // The screen starts 200 ms after the timeline does. Its start minus the timeline's is
    // positive, so there is nothing to skip in the file and the expected screen offset is 0.0, not
    // -0.2.
    in.screenRecordingStartedAt = at(10, 0, 0, 200);
    in.endedAt = at(10, 0, 31);
    if (withCamera) {
        in.camera = CameraRecordingArtifact{
            QUrl::fromLocalFile(QStringLiteral("/captures/camera-1.mov")), 30.4, cameraAudio};
        // The camera starts 100 ms before the timeline, so its first 0.1 s has to be skipped:
        // 10:00:00.000 less 9:59:59.900 is the expected camera offset of 0.1.
        in.cameraRecordingStartedAt = at(9, 59, 59, 900);
        in.includesCamera = true;
        in.optimizationTargets.push_back({in.camera->url, QStringLiteral("camera")});
    }
    return in;
}

// Returns the first track of the kind by reference into the given timeline, so the timeline has to
// outlive the result. A missing track throws, which fails the test instead of leaving a dangling
// or empty reference.
const TimelineTrack& track(const TimelineProject& timeline, TimelineTrackKind kind)
{
    for (const auto& t : timeline.tracks)
        if (t.kind == kind)
            return t;
    throw std::logic_error("no track");
}

TEST(RecordingTimelineAssembly, CommonLengthAndOffsets)
{
    struct Case {
        const char* name;
        RecordingTimelineInputs in;
        RecordingClipTiming expected;
    };
    std::vector<Case> cases;
    // Screen 30.0 s, wall clock 31.0 s, camera 30.4 − 0.1 s: the screen is the shortest.
    cases.push_back({"offsets", inputs(true), {30.0, 0.0, 0.1}});
    {
        // The screen file holds only its 0.1-s floor; the wall clock (5 s) decides.
        auto in = inputs(false);
        in.screen.duration = 0.1;
        in.screenRecordingStartedAt = in.timelineStartedAt;
        in.endedAt = at(10, 0, 5);
        cases.push_back({"wall clock", in, {5.0, 0.0, 0.0}});
    }
    {
        auto in = inputs(false);
        in.screen.duration = 0.05;
        // The wall clock spans 0 s and the screen file 0.05 s, so both candidates lie below the
        // 0.1-s minimum that the expected clip length shows.
        in.endedAt = *in.timelineStartedAt;
        cases.push_back({"all short", in, {0.1, 0.0, 0.0}});
    }
    {
        // A camera file whose length could not be read does not limit the clips.
        auto in = inputs(true);
        // Only the length is lost: the two start times are still known, so the 0.1-s offset is
        // expected all the same.
        in.camera->duration = 0;
        cases.push_back({"camera length unknown", in, {30.0, 0.0, 0.1}});
    }
    {
        // Without a screen start: no offsets, the screen file's length, even past the camera's.
        auto in = inputs(true);
        in.screenRecordingStartedAt.reset();
        // At 12 s the camera would be by far the shortest, so an expected length of 30.0 shows
        // that it is left out of the comparison here.
        in.camera->duration = 12;
        cases.push_back({"no screen start", in, {30.0, 0.0, 0.0}});
    }
    {
        // Without a planned start the later of the two recorders' starts is the common one.
        auto in = inputs(true);
        // The screen's 10:00:00.200 is now the later start, 0.3 s after the camera's. The camera
        // file has 30.4 − 0.3 = 30.1 s left, so the 30.0-s screen still sets the length.
        in.timelineStartedAt.reset();
        cases.push_back({"later start", in, {30.0, 0.0, 0.3}});
    }
    for (const auto& c : cases) {
        const auto timing = recordingClipTiming(c.in);
        // Offsets subtracted from lengths such as 30.4 are not exact in binary, hence a tolerance
        // rather than equality.
        EXPECT_NEAR(timing.clipDuration, c.expected.clipDuration, 1e-9) << c.name;
        EXPECT_NEAR(timing.screenOffset, c.expected.screenOffset, 1e-9) << c.name;
        EXPECT_NEAR(timing.cameraOffset, c.expected.cameraOffset, 1e-9) << c.name;
    }
}

TEST(RecordingTimelineAssembly, ClipsTracksAndNames)
{
    const auto in = inputs(true);
    const auto out = assembleRecordingTimeline(in);
    EXPECT_EQ(out.timeline.name, "take");
    // The overlay and caption tracks count too: they are expected to be present but empty.
    EXPECT_EQ(out.timeline.tracks.size(), 5u);
    EXPECT_DOUBLE_EQ(out.clipDuration, 30.0);

    const auto& screen = track(out.timeline, TimelineTrackKind::screen).clips;
    const auto& camera = track(out.timeline, TimelineTrackKind::camera).clips;
    const auto& audio = track(out.timeline, TimelineTrackKind::audio).clips;
    // These three must stop the test on failure, because the checks below index element 0.
    ASSERT_EQ(screen.size(), 1u);
    ASSERT_EQ(camera.size(), 1u);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_TRUE(track(out.timeline, TimelineTrackKind::overlay).clips.empty());
    EXPECT_TRUE(track(out.timeline, TimelineTrackKind::caption).clips.empty());

    EXPECT_EQ(screen[0].name, "take.mov");
    EXPECT_EQ(screen[0].sourceURL, in.screen.url);
    EXPECT_EQ(screen[0].startTime, 0);
    EXPECT_DOUBLE_EQ(screen[0].duration, 30.0);
    EXPECT_FALSE(screen[0].linkedClipID.has_value());
    EXPECT_EQ(camera[0].name, "camera-1.mov");
    EXPECT_NEAR(camera[0].sourceStartOffset, 0.1, 1e-9);
    EXPECT_EQ(audio[0].sourceURL, in.camera->url);
    EXPECT_NEAR(audio[0].sourceStartOffset, 0.1, 1e-9);
    // The link runs from the sound to the picture it was recorded with. Both clips read the same
    // camera file from the same offset, which keeps them in step.
    EXPECT_EQ(audio[0].linkedClipID, camera[0].id);
    EXPECT_NE(audio[0].id, camera[0].id);
    EXPECT_NE(screen[0].id, camera[0].id);
    EXPECT_EQ(audio[0].audioVolume, 1);
    EXPECT_FALSE(audio[0].isMuted);

    // The camera file is the only auxiliary artifact, also when the screen URL is spelt
    // differently.
    auto spelt = in;
    // Only the screen's target is respelt; in.screen.url stays as it was. Comparing the two as
    // plain text would find them different and list the screen file as auxiliary as well.
    spelt.optimizationTargets[0].url = QUrl::fromLocalFile(QStringLiteral("/captures/./take.mov"));
    EXPECT_EQ(assembleRecordingTimeline(spelt).auxiliaryArtifactURLs,
              (std::vector<QUrl>{in.camera->url}));
}

TEST(RecordingTimelineAssembly, ClipsWhoseSoundIsCaptionedAndCleanedUp)
{
    struct Case {
        const char* name;
        bool camera;
        bool cameraAudio;
        bool microphone;
        bool captions;
        bool cleanUp;
        const char* captionClip; // "screen", "camera" or none
        const char* cleanUpClip;
        // Expected clips on the audio track: one only where the camera file itself carries sound.
        std::size_t audioClips;
    };
    // The second and fourth rows differ only in whether a camera was asked for. With none asked
    // for, the screen clip is captioned and cleaned; with one asked for but no camera file,
    // neither list gets a clip.
    const Case cases[] = {
        {"camera without microphone", true, false, false, true, true, nullptr, nullptr, 0},
        {"microphone without camera", false, false, true, true, true, "screen", "screen", 0},
        {"microphone in the camera file", true, true, true, false, true, nullptr, "camera", 1},
        {"camera recorder failed", false, false, true, true, true, nullptr, nullptr, 0},
        {"switches off", false, false, true, false, false, nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        auto in = inputs(c.camera, c.cameraAudio);
        in.includesMicrophone = c.microphone;
        // The row is picked by its name, so renaming it here or in the table alone would give it
        // the same inputs as "microphone without camera" and its expectations would fail.
        in.includesCamera = c.camera || std::string(c.name) == "camera recorder failed";
        in.autoGenerateCaptionsAfterRecording = c.captions;
        in.autoCleanMicAudioAfterRecording = c.cleanUp;
        const auto out = assembleRecordingTimeline(in);
        // Turns a table entry into the expected list: empty for a null pointer, otherwise the ID
        // of the first clip on the named track of this same output.
        const auto idOf = [&](const char* which) -> std::vector<QUuid> {
            if (!which)
                return {};
            const auto kind = std::string(which) == "screen" ? TimelineTrackKind::screen
                                                             : TimelineTrackKind::camera;
            // at() throws if the track has no clip, so a wrong row fails instead of reading past
            // the end.
            return {track(out.timeline, kind).clips.at(0).id};
        };
        EXPECT_EQ(out.autoCaptionSourceClipIDs, idOf(c.captionClip)) << c.name;
        EXPECT_EQ(out.autoCleanAudioSourceClipIDs, idOf(c.cleanUpClip)) << c.name;
        EXPECT_EQ(track(out.timeline, TimelineTrackKind::audio).clips.size(), c.audioClips)
            << c.name;
        // The track itself has to exist even without a camera, since track() throws when it is
        // missing.
        EXPECT_EQ(track(out.timeline, TimelineTrackKind::camera).clips.size(), c.camera ? 1u : 0u)
            << c.name;
    }
}

} // namespace
} // namespace frambolt
