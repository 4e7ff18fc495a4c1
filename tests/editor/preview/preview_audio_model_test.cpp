/*
 * Tests when the preview can rely on the player's own sound and when it needs a separate mix, and
 * which descriptors and identity string describe that mix. buildRequest() and sourceIdentity()
 * come back empty when no mix is needed. The fixture holds editable tables and makes a new model
 * at each model() call, so a test changes a table and asks again. The last two tests cover free
 * functions that pick the usable audio track clips and fit a camera clip into the screen segments.
 */
#include "editor/model/preview/preview_audio_model.h"

#include "core/json.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace frambolt {
namespace {

// Each call gives a new random id, so two clips of the same file stay distinct. That matters
// because applied audio is looked up by clip id. Fields not set here keep their defaults.
TimelineClip clip(const QString& path, double start, double duration)
{
    TimelineClip c;
    c.id = QUuid::createUuid();
    c.sourceURL = QUrl::fromLocalFile(path);
    c.startTime = start;
    c.duration = duration;
    return c;
}

// Applied audio and audio-track presence come from the audio subsystem; here they are
// plain tables the test fills.
struct Fixture {
    // The last value is the timeline duration, which the request must carry on as 30.
    PreviewAudioInputs inputs{{}, {}, {}, {}, 30};
    std::vector<TimelineClip> screenClips; // shared with the model as it is made
    // addScreen() fills both lists alike. A test that edits one afterwards, as the overlap test
    // does with screenClips, leaves the two different.
    std::vector<TimelineClip> screenTrackClips;
    // Keyed by the id of the screen clip whose sound is replaced, not by the id of the applied
    // clip.
    std::map<QUuid, TimelineClip> applied;
    // Matched by exact path. The music and voice files are not listed and still lead to a mix, so
    // standalone and applied audio does not depend on this table.
    std::set<QString> filesWithAudio{QStringLiteral("/media/screen.mov"),
                                     QStringLiteral("/media/second.mov"),
                                     QStringLiteral("/media/camera.mov")};

    // The callbacks capture the fixture, so a model must not outlive it. Clip lists are copied
    // into the model, and later edits to them need another model() call, while applied and
    // filesWithAudio are read live.
    PreviewAudioModel model() const
    {
        PreviewAudioServices services;
        services.activeAppliedAudioClip =
            [this](const TimelineClip& c) -> std::optional<TimelineClip> {
            const auto it = applied.find(c.id);
            if (it != applied.end())
                return it->second;
            return std::nullopt;
        };
        services.mediaHasAudioTrack = [this](const QUrl& url) {
            return filesWithAudio.contains(url.toLocalFile());
        };
        PreviewAudioInputs shared = inputs;
        // Replaces whatever inputs.screenClips holds, so tests have to add screen clips through
        // the fixture's own vectors.
        shared.screenClips = std::make_shared<const std::vector<TimelineClip>>(screenClips);
        shared.screenTrackClips =
            std::make_shared<const std::vector<TimelineClip>>(screenTrackClips);
        return PreviewAudioModel(shared, services);
    }
    void addScreen(const TimelineClip& c)
    {
        screenClips.push_back(c);
        screenTrackClips.push_back(c);
    }
};

TEST(PreviewAudioModel, PlayerSoundSufficesUntilAStandaloneClipJoins)
{
    Fixture f;
    TimelineClip screen = clip(QStringLiteral("/media/screen.mov"), 0, 10);
    screen.id = QUuid(QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
    f.addScreen(screen);
    // A lone screen clip at normal timing is heard through its player, so there is nothing to
    // build.
    EXPECT_FALSE(f.model().buildRequest());
    EXPECT_FALSE(f.model().sourceIdentity());

    TimelineClip music = clip(QStringLiteral("/media/music.m4a"), 2, 3);
    // The letters make the case visible: QUuid prints lower case in braces, while the identity
    // must hold upper case without them.
    music.id = QUuid(QStringLiteral("{ABCDEF00-0000-0000-0000-0000000000AA}"));
    music.audioVolume = 1.5; // out of range: the descriptor clamps, the identity shows it
    f.inputs.standaloneAudioClips = {music};
    const auto request = f.model().buildRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->timelineDuration, 30);
    ASSERT_EQ(request->audioDescriptors.size(), 1u);
    EXPECT_EQ(request->audioDescriptors[0].volume, 1);
    EXPECT_EQ(request->audioDescriptors[0].playbackRate, 1);
    // Fields are joined by one bar and entries by two. A screen entry holds its index, path,
    // start, duration, offset, rate and volume; a standalone entry holds an id instead of the
    // index and has no rate.
    EXPECT_EQ(f.model().sourceIdentity(),
              QStringLiteral("screen|0|/media/screen.mov|0.0|10.0|0.0|1.0|1.0||"
                             "audio|ABCDEF00-0000-0000-0000-0000000000AA|/media/music.m4a|2.0|3.0|"
                             "0.0|1.5"));

    // Muted or hidden standalone clips are not heard.
    f.inputs.standaloneAudioClips[0].isMuted = true;
    EXPECT_FALSE(f.model().sourceIdentity());
}

TEST(PreviewAudioModel, AppliedAudioDecidesTheMix)
{
    Fixture f;
    const TimelineClip screen = clip(QStringLiteral("/media/screen.mov"), 0, 10);
    f.addScreen(screen);
    // The path differs as text but names the same file, so the applied clip does not call for a
    // mix, not even with its volume of 0.4. Its timing, 40 and 1, is unlike the screen clip's so
    // that the candidate shows which one was used.
    TimelineClip sameFile = clip(QStringLiteral("/media/./screen.mov"), 40, 1);
    sameFile.audioVolume = 0.4;
    f.applied[screen.id] = sameFile;
    EXPECT_FALSE(f.model().sourceIdentity());
    // The candidate keeps the applied clip's file and volume but the screen clip's timing.
    const auto candidates = f.model().screenAudioCandidateClips();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].startTime, 0);
    EXPECT_EQ(candidates[0].duration, 10);
    EXPECT_EQ(candidates[0].audioVolume, 0.4);

    // A standalone clip of the same file is not mixed a second time.
    f.inputs.standaloneAudioClips = {clip(QStringLiteral("/media/screen.mov"), 0, 10)};
    EXPECT_TRUE(f.model().standaloneMixedAudioClips().empty());
    EXPECT_FALSE(f.model().sourceIdentity());

    // Cleaned audio needs the mix; so does another file.
    f.applied[screen.id].audioProcessingMetadata = TimelineClipAudioProcessingMetadata{};
    EXPECT_TRUE(f.model().screenAudioNeedsMixedPlayback());
    EXPECT_TRUE(f.model().sourceIdentity());
    // The new clip carries no processing metadata, so only the different file can cause the mix
    // here.
    f.applied[screen.id] = clip(QStringLiteral("/media/voice.m4a"), 0, 10);
    EXPECT_TRUE(f.model().sourceIdentity());

    // A muted applied clip silences the screen clip entirely.
    f.applied[screen.id].isMuted = true;
    // Muting the applied clip does not bring the screen clip's original sound back.
    EXPECT_TRUE(f.model().screenAudioCandidateClips().empty());
    EXPECT_FALSE(f.model().screenAudioNeedsMixedPlayback());
}

TEST(PreviewAudioModel, OverlappingScreenSoundNeedsTheMix)
{
    Fixture f;
    TimelineClip first = clip(QStringLiteral("/media/screen.mov"), 0, 5);
    first.zoomPlaybackRate = 2;
    f.addScreen(first);
    f.addScreen(clip(QStringLiteral("/media/second.mov"), 5, 5));
    EXPECT_FALSE(f.model().sourceIdentity()); // touching only
    EXPECT_EQ(f.model().screenAudioDescriptors()[0].playbackRate, 2);
    // The second clip now starts 0.01 s before the first ends at 5. The overlap must be found in
    // screenClips, since screenTrackClips still has it starting at 5.
    f.screenClips[1].startTime = 4.99;
    const auto identity = f.model().sourceIdentity();
    ASSERT_TRUE(identity);
    EXPECT_TRUE(identity->startsWith(
        QStringLiteral("screen|0|/media/screen.mov|0.0|5.0|0.0|2.0|1.0||screen|1|")));

    // Stills and files without audio make no sound.
    Fixture stills;
    stills.addScreen(clip(QStringLiteral("/media/picture.png"), 0, 5));
    stills.addScreen(clip(QStringLiteral("/media/silent.mov"), 2, 5));
    // These two clips overlap from 2 to 5 s, but neither is in filesWithAudio, so no candidate is
    // left to overlap.
    EXPECT_TRUE(stills.model().screenAudioCandidateClips().empty());
    EXPECT_FALSE(hasTimelineAudioOverlap({}));
}

TEST(PreviewAudioModel, CameraSoundIsAlwaysMixedAndTrimmedToItsSegment)
{
    Fixture f;
    f.addScreen(clip(QStringLiteral("/media/screen.mov"), 1, 10));
    TimelineClip camera = clip(QStringLiteral("/media/camera.mov"), 0, 6);
    camera.zoomPlaybackRate = 2;
    camera.sourceStartOffset = 0.5;
    f.inputs.cameraClips = {camera};
    auto descriptors = f.model().cameraAudioDescriptors();
    ASSERT_EQ(descriptors.size(), 1u);
    // The camera covers [0, 6) and the screen clip [1, 11), leaving [1, 6). The 1 s cut from the
    // front is 2 s of file at rate 2, so the offset becomes 0.5 + 2 = 2.5.
    EXPECT_EQ(descriptors[0].startTime, 1);
    EXPECT_EQ(descriptors[0].duration, 5);
    EXPECT_EQ(descriptors[0].sourceStartOffset, 2.5);
    EXPECT_EQ(descriptors[0].playbackRate, 2);
    EXPECT_TRUE(f.model().sourceIdentity()->contains(
        QStringLiteral("||camera|/media/camera.mov|1.0|5.0|2.5|2.0|1.0")));

    f.inputs.cameraClips[0].isMuted = true;
    EXPECT_TRUE(f.model().cameraAudioDescriptors().empty());
    f.inputs.cameraClips[0].isMuted = false;
    f.filesWithAudio.erase(QStringLiteral("/media/camera.mov"));
    EXPECT_TRUE(f.model().cameraAudioDescriptors().empty());
    // Without camera sound only the plain screen clip remains, and its player is enough.
    EXPECT_FALSE(f.model().sourceIdentity());
}

TEST(PreviewAudioModel, AudioTrackClipsNeedTheirFileAndLength)
{
    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("voice.m4a"));
    // Opening for writing creates an empty file: the clip needs its file to exist, not to hold
    // audio.
    QFile(present).open(QIODevice::WriteOnly);
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("t"));
    // Has to be a reference, since the clips assigned below must land in the timeline. The search
    // relies on the empty project already having an audio track.
    auto& audio =
        *std::find_if(timeline.tracks.begin(), timeline.tracks.end(),
                      [](const TimelineTrack& t) { return t.kind == TimelineTrackKind::audio; });
    const auto later = clip(present, 5, 2);
    const auto earlier = clip(present, 1, 2);
    // Listed out of time order, with one clip of 0.05 s and one whose file does not exist. Both of
    // those are dropped, and the rest come back sorted by start time.
    audio.clips = {later, clip(present, 0, 0.05),
                   clip(dir.filePath(QStringLiteral("gone.m4a")), 0, 3), earlier};
    const auto clips = editorAudioClips(timeline);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].id, earlier.id);
    EXPECT_EQ(clips[1].id, later.id);
}

TEST(PreviewAudioModel, CameraClipContainment)
{
    const std::vector segments{clip(QStringLiteral("/media/screen.mov"), 0, 10)};
    // The clip would run from 8 to 16, and the segment ends at 10, so 2 s remain.
    const auto shortened = constrainedCameraClip(clip(QStringLiteral("/c.mov"), 8, 8), segments);
    ASSERT_TRUE(shortened);
    EXPECT_EQ(shortened->startTime, 8);
    EXPECT_EQ(shortened->duration, 2);
    // Starting at 9.98 would leave 0.02 s, less than the 0.05 s minimum, so the start moves back
    // to 10 − 0.05 = 9.95.
    const auto moved = constrainedCameraClip(clip(QStringLiteral("/c.mov"), 9.98, 3), segments);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->startTime, 9.95, 1e-12);
    EXPECT_NEAR(moved->duration, 0.05, 1e-12);
    // A clip past every segment belongs to the last one starting before it; only without
    // segments is there nothing to fit it into.
    const auto late = constrainedCameraClip(clip(QStringLiteral("/c.mov"), 20, 3), segments);
    ASSERT_TRUE(late);
    EXPECT_NEAR(late->startTime, 9.95, 1e-12);
    EXPECT_FALSE(constrainedCameraClip(clip(QStringLiteral("/c.mov"), 20, 3), {}));
}

} // namespace
} // namespace frambolt
