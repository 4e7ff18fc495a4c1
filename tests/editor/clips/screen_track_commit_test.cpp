/*
 * Checks what else must follow when the screen track gets a new list of clips: repaired times,
 * annotations, camera clips, selection, playhead and saving. Most tests build the list from the
 * fixture's two clips, commit it with applyScreenTrackClips and read the result from the shared
 * state. The options change how a commit saves and orders the clips, and can hand it the clips as
 * they were before a trim. The last test puts a real project document behind the save call.
 */
#include "editor/clips/screen_track_commit.h"

#include "editor/document/project_document_controller.h"
#include "editor/model/document/project_snapshot.h"
#include "editor/support/timeline_editing_test_support.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::clipOf;
using test::screenClip;
using test::textAnnotation;

TEST(NormalizedContiguousScreenClips, LaysClipsEndToEndInTheGivenOrder)
{
    // The 0.05 s clip is raised to 0.1 s, so the third starts at 3 + 0.1 = 3.1. The start times
    // given, 7, 1 and 20, play no part in the order.
    const auto laid =
        normalizedContiguousScreenClips({screenClip(7, 3), screenClip(1, 0.05), screenClip(20, 2)});
    ASSERT_EQ(laid.size(), 3u);
    const double starts[] = {0, 3, 3.1};
    const double durations[] = {3, 0.1, 2};
    for (std::size_t i = 0; i < laid.size(); ++i) {
        EXPECT_NEAR(laid[i].startTime, starts[i], 1e-9);
        EXPECT_NEAR(laid[i].duration, durations[i], 1e-9);
    }
}

class ScreenTrackCommitTest : public test::TimelineEditingFixture {
protected:
    ScreenTrackCommitTest()
    {
        first = clipOf(media.file("a.mov"), 0, 10);
        second = clipOf(media.file("b.mov"), 10, 10);
        screenTrack() = {first, second};
    }

    test::MediaFolder media;
    TimelineClip first;
    TimelineClip second;
};

TEST_F(ScreenTrackCommitTest, UnnormalisedClipsAreRepairedAndSorted)
{
    // The start of -1 becomes 0 and the length of 0.01 becomes 0.05, a smaller minimum than the
    // end-to-end layout above uses. This clip comes first although it is passed last.
    const TimelineClip early = screenClip(-1, 0.01);
    applyScreenTrackClips(context, {second, early});
    ASSERT_EQ(screenTrack().size(), 2u);
    EXPECT_EQ(screenTrack()[0].id, early.id);
    EXPECT_EQ(screenTrack()[0].startTime, 0);
    EXPECT_EQ(screenTrack()[0].duration, 0.05);
    EXPECT_EQ(saves, 1);
}

TEST_F(ScreenTrackCommitTest, MovingTheOwnerMovesStoredAndLiveAnnotationsWithoutAnUndoStep)
{
    const EditorAnnotation annotation = textAnnotation(3, 1);
    own(first, {annotation});
    const int revision = annotationRevision;
    TimelineClip moved = first;
    moved.startTime = 20;
    applyScreenTrackClips(context, {second, moved});

    ASSERT_EQ(state.annotations.size(), 1u);
    // The clip moves from 0 to 20, so the annotation at 3 goes to 23, both in the live list and in
    // the look stored with the clip.
    EXPECT_EQ(state.annotations[0].startTime, std::optional(23.0));
    EXPECT_EQ(screenAt(1).editorState->annotations[0].startTime, std::optional(23.0));
    EXPECT_GT(annotationRevision, revision);
    // The observer takes the resulting change of the working look as settled.
    tracker.editorStateChanged(services.currentEditorState());
    EXPECT_TRUE(history.undoEntries().empty());
    EXPECT_EQ(saves, 1);
}

TEST_F(ScreenTrackCommitTest, AChangeThatMovesNothingLeavesTheLiveAnnotations)
{
    own(first, {textAnnotation(3, 1)});
    const int revision = annotationRevision;
    TimelineClip muted = first;
    muted.isMuted = true;
    applyScreenTrackClips(context, {muted, second});
    EXPECT_TRUE(screenAt(0).isMuted);
    // Muting moves nothing, so the live look is not written into the clip.
    EXPECT_FALSE(screenAt(0).editorState.has_value());
    EXPECT_EQ(annotationRevision, revision);
    EXPECT_EQ(saves, 1);
}

TEST_F(ScreenTrackCommitTest, RemovingTheSelectedClipRepairsSelectionAndPlayhead)
{
    state.selection.selectedScreenClipID = second.id;
    state.playbackTime = 15;
    // With first alone the timeline ends at 10, so the playhead at 15 comes back to 0.0001 s
    // before that end. Both flags are false here, and no save follows.
    applyScreenTrackClips(context, {first}, ScreenTrackCommitOptions{false, false, std::nullopt});
    EXPECT_FALSE(state.selection.selectedScreenClipID);
    EXPECT_NEAR(state.playbackTime, 9.9999, 1e-9);
    EXPECT_EQ(saves, 0);
}

TEST_F(ScreenTrackCommitTest, CameraClipsMoveWithTheirSegmentEvenWhenTheirFileIsMissing)
{
    const TimelineClip onSecond = clipOf(media.file("cam.png"), 12, 3);
    const TimelineClip offline = clipOf(media.file("cam2.png"), 14, 2);
    cameraTrack() = {onSecond, offline};
    media.remove(offline.sourceURL);
    TimelineClip moved = second;
    moved.startTime = 30;
    // The second clip goes from 10 to 30, and both camera clips take the same 20 s: 12 to 32 and
    // 14 to 34.
    applyScreenTrackClips(context, {first, moved});
    ASSERT_EQ(cameraTrack().size(), 2u) << "a clip whose file is missing is not removed";
    EXPECT_EQ(cameraTrack()[0].startTime, 32);
    EXPECT_EQ(cameraTrack()[1].startTime, 34);
    EXPECT_TRUE(isOfflineClip(cameraTrack()[1]));
}

TEST_F(ScreenTrackCommitTest, TrimCommitRebuildsCameraClipsFromTheReferenceClips)
{
    const TimelineClip cam = clipOf(media.file("cam.png"), 12, 4);
    TimelineClip halfway = cam;
    halfway.startTime = 11; // an earlier step of the same trim
    cameraTrack() = {halfway};
    TimelineClip trimmed = second;
    trimmed.sourceStartOffset = 3;
    trimmed.duration = 7;
    // The trim cuts 3 s off the front while the clip still starts at 10. Counted from the
    // reference at 12 to 16, the camera clip shifts to 9 to 13 and is cut at 10, leaving 3 s with
    // 1 s skipped in its source. The halfway clip at 11 would leave just 2 s.
    applyScreenTrackClips(
        context, {first, trimmed},
        ScreenTrackCommitOptions{
            true, false,
            ScreenClipTrimDependencyContext{second.id, second, std::vector<TimelineClip>{cam}}});
    ASSERT_EQ(cameraTrack().size(), 1u);
    EXPECT_EQ(cameraTrack()[0].startTime, 10);
    EXPECT_EQ(cameraTrack()[0].duration, 3);
    EXPECT_EQ(cameraTrack()[0].sourceStartOffset, 1);
}

TEST_F(ScreenTrackCommitTest, TheSaveChainWritesNothingWhileAVersionIsPreviewed)
{
    QTemporaryDir projects;
    const QUuid projectID = QUuid::createUuid();
    ProjectDocumentController document(
        projectID, first.sourceURL,
        [&] {
            ProjectSnapshotInput input;
            input.projectID = projectID;
            input.sourceURL = first.sourceURL;
            input.titleStem = QStringLiteral("Demo");
            input.timeline = state.editorTimeline;
            input.editorState = services.currentEditorState();
            input.timelineDuration = context.timelineDuration();
            return makeProjectSnapshot(std::move(input), QDateTime::currentDateTimeUtc());
        },
        [&]() -> std::expected<QUrl, QString> { return QUrl::fromLocalFile(projects.path()); });
    services.saveProject = [&] { document.autosaveProject(); };

    // With these options the given order stands: second comes first below although it starts at
    // 10.
    const ScreenTrackCommitOptions laidOut{true, true, std::nullopt};
    document.setPreviewingProjectVersion(true);
    applyScreenTrackClips(context, {second, first}, laidOut);
    EXPECT_EQ(screenAt(0).id, second.id);
    EXPECT_FALSE(document.projectFileURL() &&
                 QFileInfo::exists(document.projectFileURL()->toLocalFile()));

    document.setPreviewingProjectVersion(false);
    applyScreenTrackClips(context, {first, second}, laidOut);
    // The file and the persisted snapshot are looked at only after pending writes have ended.
    document.waitForPendingWrites();
    ASSERT_TRUE(document.projectFileURL());
    EXPECT_TRUE(QFileInfo::exists(document.projectFileURL()->toLocalFile()));
    ASSERT_TRUE(document.latestPersistedProjectSnapshot());
    EXPECT_EQ(document.latestPersistedProjectSnapshot()->timeline->tracks[0].clips[0].id, first.id);
}

} // namespace
} // namespace frambolt
