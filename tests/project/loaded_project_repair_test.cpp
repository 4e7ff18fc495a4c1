// Reopening a project whose media moved into the shared media library or is gone.
#include "project/loaded_project_repair.h"

#include "project/file_system.h"
#include "project/zel_project_service.h"
#include "zel_project_test_support.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

namespace frambolt {
namespace {

class LoadedProjectRepairTest : public test::TempHomeTest {
protected:
    // Asking for the media folder also creates it with its kind subfolders; tests then place
    // relocated files below this path.
    void SetUp() override
    {
        const auto root = FileSystem::framboltMediaDirectory();
        ASSERT_TRUE(root.has_value());
        media = root->toLocalFile();
    }
    // Uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value.
    static QUrl touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write("x");
        return QUrl::fromLocalFile(path);
    }
    // Builds a reference below the temporary home without creating anything; the file is missing
    // as long as the test does not touch the same path.
    QUrl missing(const QString& name) const { return QUrl::fromLocalFile(home.filePath(name)); }
    // Returns the first track of the kind. The search result is dereferenced unchecked, so the
    // timeline must hold such a track; the ones used here have all standard tracks.
    static const TimelineTrack& track(const TimelineProject& timeline, TimelineTrackKind kind)
    {
        return *std::ranges::find(timeline.tracks, kind, &TimelineTrack::kind);
    }
    static TimelineTrack& track(TimelineProject& timeline, TimelineTrackKind kind)
    {
        return *std::ranges::find(timeline.tracks, kind, &TimelineTrack::kind);
    }

    QString media;
};

TEST_F(LoadedProjectRepairTest, AProjectWithoutTimelineGetsOneForItsSourceWhenTheFileExists)
{
    ZelProjectFile project;
    project.title = QStringLiteral("Demo.zel");
    // Shorter than the shortest clip expected below: the 0.02 s here becomes a clip of 0.1 s.
    project.timelineDuration = 0.02;
    project.sourceURL = missing("gone.mov");

    const LoadedProjectTimeline withoutSource = resolvedTimelineForLoadedProject(project);
    EXPECT_EQ(withoutSource.timeline.name, "Demo.zel");
    // Even with no usable source the timeline gets its full set of five tracks, so later code can
    // look one up by kind.
    ASSERT_EQ(withoutSource.timeline.tracks.size(), 5u);
    for (const TimelineTrack& t : withoutSource.timeline.tracks)
        EXPECT_TRUE(t.clips.empty());
    // The project's own missing source is not reported here, as no clip refers to it.
    EXPECT_TRUE(withoutSource.missingSourcePaths.isEmpty());

    // A source that moved into the library is found there by its name.
    touch(media + "/Videos/take.mov");
    // Desktop/take.mov does not exist. Only its file name matters for finding Videos/take.mov in
    // the library.
    project.sourceURL = missing("Desktop/take.mov");
    const LoadedProjectTimeline withSource = resolvedTimelineForLoadedProject(project);
    const TimelineTrack& screen = track(withSource.timeline, TimelineTrackKind::screen);
    ASSERT_EQ(screen.clips.size(), 1u);
    EXPECT_EQ(screen.clips[0].sourceURL.toLocalFile(), media + "/Videos/take.mov");
    EXPECT_EQ(screen.clips[0].name, "take.mov");
    EXPECT_DOUBLE_EQ(screen.clips[0].duration, 0.1);
    // The new clip carries no look of its own, which leaves it to be drawn with the project's
    // look.
    EXPECT_FALSE(screen.clips[0].editorState.has_value());
}

TEST_F(LoadedProjectRepairTest, ClipsFollowRelocatedFilesAndMissingOnesAreReportedOnce)
{
    // Only the "-2" variant exists while the references say take1.mov. That variant is accepted
    // because the reference points into the library folder itself.
    touch(media + "/Videos/take1-2.mov");
    const QUrl relocatedRef = QUrl::fromLocalFile(media + "/Videos/take1.mov");
    const QUrl cameraFile = touch(home.filePath("camera.mov"));

    TimelineProject timeline = TimelineProject::empty("Talk");
    // Two clips share one moved file but differ in name: the first is called exactly like the old
    // file, the second is not. That difference decides which one is renamed.
    timeline.append(defaultTimelineClip("take1.mov", relocatedRef, 3), TimelineTrackKind::screen);
    timeline.append(defaultTimelineClip("Intro", relocatedRef, 3), TimelineTrackKind::screen);
    // This path and the plain gone.mov on the overlay track name the same file once ".." is
    // resolved, so together they must give a single report.
    timeline.append(defaultTimelineClip("gone.mov", missing("a/../gone.mov"), 3),
                    TimelineTrackKind::screen);
    timeline.append(defaultTimelineClip("gone again", missing("gone.mov"), 3),
                    TimelineTrackKind::overlay);
    TimelineClip camera = defaultTimelineClip("camera.mov", cameraFile, 3);
    // A clip can hold a second reference, to its applied audio. It needs relocating too, although
    // the camera file itself is where it should be.
    camera.appliedAudioSourceURL = relocatedRef;
    timeline.append(camera, TimelineTrackKind::camera);
    // words.json is never created, and its absence must neither change the caption clip nor appear
    // among the missing paths.
    const TimelineClip caption = defaultTimelineClip("caption", missing("words.json"), 1);
    timeline.append(caption, TimelineTrackKind::caption);

    ZelProjectFile project;
    project.sourceURL = relocatedRef;
    project.timeline = timeline;
    const LoadedProjectTimeline loaded = resolvedTimelineForLoadedProject(project);

    const TimelineTrack& screen = track(loaded.timeline, TimelineTrackKind::screen);
    ASSERT_EQ(screen.clips.size(), 3u);
    EXPECT_EQ(screen.clips[0].name, "take1-2.mov"); // named after its file: follows it
    EXPECT_EQ(screen.clips[1].name, "Intro");       // named by the user: kept
    EXPECT_EQ(screen.clips[0].sourceURL.toLocalFile(), media + "/Videos/take1-2.mov");
    // Identifiers survive the repair, so whatever refers to a clip by its id still finds it.
    EXPECT_EQ(screen.clips[0].id, timeline.tracks[0].clips[0].id);
    // Clips of missing files keep their place, offline, so the next save does not lose them.
    EXPECT_EQ(screen.clips[2].sourceURL.toLocalFile(), home.filePath("gone.mov"));
    EXPECT_EQ(screen.clips[2].id, timeline.tracks[0].clips[2].id);
    // The second clip of the missing file is kept as well; reporting the path once does not mean
    // dropping the duplicate reference.
    EXPECT_EQ(track(loaded.timeline, TimelineTrackKind::overlay).clips.size(), 1u);
    EXPECT_EQ(track(loaded.timeline, TimelineTrackKind::camera).clips[0].appliedAudioSourceURL,
              QUrl::fromLocalFile(media + "/Videos/take1-2.mov"));
    // Captions stay as stored, even when their reference is missing.
    EXPECT_EQ(track(loaded.timeline, TimelineTrackKind::caption).clips,
              std::vector<TimelineClip>{caption});
    // Three references are missing, but only one path is listed: gone.mov appears twice and is
    // merged, and the caption's words.json is left out.
    EXPECT_EQ(loaded.missingSourcePaths, QStringList{home.filePath("gone.mov")});
}

TEST_F(LoadedProjectRepairTest, FallbackSourcePrefersScreenThenCameraThenAnyTrack)
{
    TimelineProject timeline = TimelineProject::empty("Talk");
    // A timeline without clips has no fallback, which is an empty result and not an empty URL.
    EXPECT_FALSE(firstExistingMediaURL(timeline).has_value());

    const QUrl audio = touch(home.filePath("voice.m4a"));
    // With the screen and camera tracks empty, a clip on any other track will do.
    timeline.append(defaultTimelineClip("voice", audio, 1), TimelineTrackKind::audio);
    EXPECT_EQ(firstExistingMediaURL(timeline), audio);

    const QUrl camera = touch(home.filePath("camera.mov"));
    // The screen track is preferred, but its only file is missing, so the choice passes to the
    // camera track and not back to the audio found earlier.
    timeline.append(defaultTimelineClip("gone", missing("gone.mov"), 1), TimelineTrackKind::screen);
    timeline.append(defaultTimelineClip("camera", camera, 1), TimelineTrackKind::camera);
    EXPECT_EQ(firstExistingMediaURL(timeline), camera);

    const QUrl screen = touch(home.filePath("screen.mov"));
    // Added behind the missing clip on the same track: the search goes past a missing file to the
    // next clip before leaving the track.
    timeline.append(defaultTimelineClip("screen", screen, 1), TimelineTrackKind::screen);
    EXPECT_EQ(firstExistingMediaURL(timeline), screen);

    // Only the first track of a kind is preferred; a second screen track is searched last.
    TimelineProject extra = TimelineProject::empty("Extra");
    // This screen track is pushed behind the standard ones, whose own screen track stays empty.
    // The audio track comes earlier in the list, so voice wins although the late clip's file
    // exists too.
    extra.tracks.push_back({QUuid::createUuid(), TimelineTrackKind::screen, {}});
    extra.tracks.back().clips.push_back(defaultTimelineClip("late", screen, 1));
    extra.append(defaultTimelineClip("voice", audio, 1), TimelineTrackKind::audio);
    EXPECT_EQ(firstExistingMediaURL(extra), audio);
}

TEST_F(LoadedProjectRepairTest, EditorStateReferencesAreResolvedAndAbsentOnesStayAbsent)
{
    // No state in, no state out: the call must not invent a default look for a clip that had none.
    EXPECT_FALSE(resolvedMediaLibraryReferences(std::nullopt).has_value());

    touch(media + "/Images/pointer.png");
    touch(media + "/Images/wall.jpg");
    ZelEditorState state;
    // The folders in these references differ from the library's on purpose; each file is found by
    // its name in Images. Every field that can hold a media reference needs its own resolving
    // step, including the values of the per-kind map.
    state.cursorCustomImageURL = missing("Desktop/pointer.png");
    state.cursorCustomImageURLsByKind = ZelCursorImageURLsByKind{{"iBeam", missing("x/wall.jpg")}};
    state.uploadedBackgroundURL = missing("Desktop/wall.jpg");
    ZelAnnotation filled;
    filled.rectFillMediaURL = missing("Pictures/pointer.png");
    // The second annotation has no fill, which checks that an absent reference stays absent next
    // to one that is resolved.
    state.annotations = {filled, ZelAnnotation{}};

    const auto resolved = resolvedMediaLibraryReferences(state);
    ASSERT_TRUE(resolved.has_value());
    const QUrl pointer = QUrl::fromLocalFile(media + "/Images/pointer.png");
    const QUrl wall = QUrl::fromLocalFile(media + "/Images/wall.jpg");
    EXPECT_EQ(resolved->cursorCustomImageURL, pointer);
    EXPECT_EQ(resolved->cursorCustomImageURLsByKind->at("iBeam"), wall);
    EXPECT_EQ(resolved->uploadedBackgroundURL, wall);
    EXPECT_FALSE(resolved->uploadedBackgroundVideoURL.has_value());
    EXPECT_EQ(resolved->annotations[0].rectFillMediaURL, pointer);
    EXPECT_FALSE(resolved->annotations[1].rectFillMediaURL.has_value());
}

// An older file's single zoom becomes keyframes when the project is loaded, for each screen
// clip at its own reference duration, so no reader of the look converts it again; a look
// converted already loads unchanged (ids included), and other tracks are not touched.
TEST_F(LoadedProjectRepairTest, TheOlderSingleZoomOfScreenClipsBecomesKeyframesOnLoad)
{
    // Describes a zoom in the older fields only, with no keyframes. The transition end is a
    // fraction of the reference duration, so the same look gives different keyframe times on
    // different clips.
    ZelEditorState legacy;
    legacy.mediaZoomPercent = 180;
    legacy.mediaZoomAnchorX = 0.3;
    legacy.mediaZoomTransitionInEndNormalized = 0.25;

    TimelineProject timeline = TimelineProject::empty(QStringLiteral("Demo"));
    TimelineClip screen = defaultTimelineClip("a.mov", missing("a.mov"), 8);
    screen.editorState = legacy;
    // Differs from the clip's 8 s on purpose: the keyframe belongs at 12 × 0.25 = 3 s, whereas the
    // clip's own length would give 2 s.
    screen.zoomReferenceDuration = 12;
    // Has no stored reference duration, so its own length counts: 4 × 0.25 = 1 s, measured from
    // the clip's start and not from the timeline's.
    TimelineClip plain = defaultTimelineClip("b.mov", missing("b.mov"), 4);
    plain.startTime = 8;
    plain.editorState = legacy;
    TimelineClip neutral = defaultTimelineClip("c.mov", missing("c.mov"), 2);
    neutral.startTime = 12;
    // A default look has no older zoom to convert, so it must not gain a keyframe.
    neutral.editorState = ZelEditorState{};
    TimelineClip camera = defaultTimelineClip("cam.mov", missing("cam.mov"), 8);
    // The same older zoom on a camera clip, to show that conversion depends on the track and not
    // only on the look.
    camera.editorState = legacy;
    timeline.append(screen, TimelineTrackKind::screen);
    timeline.append(plain, TimelineTrackKind::screen);
    timeline.append(neutral, TimelineTrackKind::screen);
    timeline.append(camera, TimelineTrackKind::camera);
    ZelProjectFile project;
    project.timeline = timeline;

    const LoadedProjectTimeline loaded = resolvedTimelineForLoadedProject(project);
    const auto& clips = track(loaded.timeline, TimelineTrackKind::screen).clips;
    ASSERT_EQ(clips.size(), 3u);
    struct Case {
        std::size_t clip;
        double time; // the reference duration (stored, else the clip's) × 0.25
    };
    for (const Case& c : {Case{0, 3.0}, Case{1, 1.0}}) {
        const auto& keyframes = clips[c.clip].editorState->mediaZoomKeyframes;
        ASSERT_EQ(keyframes.size(), 1u) << c.clip;
        EXPECT_NEAR(keyframes[0].time, c.time, 1e-12) << c.clip;
        EXPECT_EQ(keyframes[0].zoomPercent, 180) << c.clip;
        EXPECT_EQ(keyframes[0].anchorX, 0.3) << c.clip;
    }
    EXPECT_TRUE(clips[2].editorState->mediaZoomKeyframes.empty());
    EXPECT_TRUE(track(loaded.timeline, TimelineTrackKind::camera)
                    .clips[0]
                    .editorState->mediaZoomKeyframes.empty());

    // Loading the result again must be a no-op. Were keyframes generated afresh, their new ids
    // alone would break this equality.
    ZelProjectFile saved;
    saved.timeline = loaded.timeline;
    const LoadedProjectTimeline reloaded = resolvedTimelineForLoadedProject(saved);
    EXPECT_EQ(reloaded.timeline, loaded.timeline);
}

// The project's own look is what screen clips without a look of their own are drawn with: its
// older single zoom becomes keyframes when the file is read, placed for those clips. A clip for
// which the converted keyframe would fall elsewhere (another reference duration) gets the look
// converted for itself; the clips it fits stay without a look. Read again, nothing changes.
TEST_F(LoadedProjectRepairTest, TheOlderSingleZoomOfTheProjectLookBecomesKeyframesOnLoad)
{
    // A file's project with everything else as a minimal file has it.
    const ZelProjectService service;
    ZelProjectFile stored = service.decodeProject(test::minimalProjectJson()).value();
    // Starts from the decoded file's look and not from a default one, so the encoding and decoding
    // below compare like with like.
    ZelEditorState legacy = stored.editorState;
    legacy.mediaZoomPercent = 180;
    legacy.mediaZoomAnchorX = 0.3;
    legacy.mediaZoomTransitionInEndNormalized = 0.25;

    // The clips cover the cases in turn: 8 s sets the reference, another 8 s fits the same
    // keyframe, 4 s needs its own, and the last already has a look.
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("Demo"));
    TimelineClip first = defaultTimelineClip("a.mov", missing("a.mov"), 8);
    TimelineClip same = defaultTimelineClip("b.mov", missing("b.mov"), 8);
    same.startTime = 8;
    TimelineClip shorter = defaultTimelineClip("c.mov", missing("c.mov"), 4);
    shorter.startTime = 16;
    TimelineClip own = defaultTimelineClip("d.mov", missing("d.mov"), 2);
    own.startTime = 20;
    // Copied before the older zoom is put into the project look, so this clip's look has no zoom
    // at all.
    own.editorState = stored.editorState;
    for (const TimelineClip& clip : {first, same, shorter, own})
        timeline.append(clip, TimelineTrackKind::screen);
    stored.editorState = legacy;
    stored.timeline = timeline;
    // Read as a file is read.
    const auto bytes = service.encodedData(stored);
    ASSERT_TRUE(bytes);
    const auto project = service.decodeProject(*bytes);
    ASSERT_TRUE(project);
    // Decoding alone does not convert; the keyframes checked below therefore come from the
    // resolving step.
    ASSERT_TRUE(project->editorState.mediaZoomKeyframes.empty());

    const LoadedProjectTimeline loaded = resolvedTimelineForLoadedProject(*project);
    ASSERT_EQ(loaded.look.mediaZoomKeyframes.size(), 1u);
    const ZelZoomKeyframe& converted = loaded.look.mediaZoomKeyframes[0];
    EXPECT_NEAR(converted.time, 2.0, 1e-12); // 0.25 of the first clip's 8 s
    EXPECT_EQ(converted.zoomPercent, 180);
    EXPECT_EQ(converted.anchorX, 0.3);
    EXPECT_EQ(loaded.look.mediaZoomPercent, 180); // the older fields stay
    const auto& clips = track(loaded.timeline, TimelineTrackKind::screen).clips;
    ASSERT_EQ(clips.size(), 4u);
    // Both last 8 s, so the project's keyframe at 2 s suits them and they go on following the
    // project look.
    EXPECT_FALSE(clips[0].editorState);
    EXPECT_FALSE(clips[1].editorState);
    // At 4 s the project's keyframe would come too late, so this clip receives a copy of the look
    // with the time worked out for itself.
    ASSERT_TRUE(clips[2].editorState);
    ASSERT_EQ(clips[2].editorState->mediaZoomKeyframes.size(), 1u);
    EXPECT_NEAR(clips[2].editorState->mediaZoomKeyframes[0].time, 1.0, 1e-12); // 0.25 of 4 s
    EXPECT_EQ(clips[2].editorState->mediaZoomKeyframes[0].zoomPercent, 180);
    // A clip with its own look does not inherit the project's zoom, converted or not.
    EXPECT_TRUE(clips[3].editorState->mediaZoomKeyframes.empty());

    ZelProjectFile saved;
    // The converted look has to be stored along with the timeline, because the clips left without
    // a look depend on it.
    saved.editorState = loaded.look;
    saved.timeline = loaded.timeline;
    const LoadedProjectTimeline reloaded = resolvedTimelineForLoadedProject(saved);
    EXPECT_EQ(reloaded.look, loaded.look);
    EXPECT_EQ(reloaded.timeline, loaded.timeline);

    // Without a timeline the look is placed for the project's length.
    ZelProjectFile untimed;
    // No clip can supply a reference duration here, so the project's does: 6 × 0.25 = 1.5 s.
    untimed.editorState = legacy;
    untimed.timelineDuration = 6;
    const LoadedProjectTimeline alone = resolvedTimelineForLoadedProject(untimed);
    ASSERT_EQ(alone.look.mediaZoomKeyframes.size(), 1u);
    EXPECT_NEAR(alone.look.mediaZoomKeyframes[0].time, 1.5, 1e-12);
}

} // namespace
} // namespace frambolt
