/*
 * Exercises the path between the editor's live state and the data a project file stores. One test
 * folds the live look into the timeline clip that owns it, and another builds a whole project from
 * an input struct. The publish tests turn the form into an optional stored section and back again.
 * They hinge on which values count as empty, because a form with nothing worth keeping yields no
 * section at all.
 */
#include "editor/model/document/project_snapshot.h"

#include "editor/support/editor_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(ProjectSnapshot, LiveLookGoesOntoTheOwnerWithTheProjectRatio)
{
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("t"));
    const TimelineClip owner = test::screenClip(0, 2);
    timeline.append(owner, TimelineTrackKind::screen);
    ZelEditorState live = test::minimalEditorState();
    // Differs on purpose from the 1:1 ratio passed below, so the saved value shows which of the
    // two wins.
    live.canvasRatioRawValue = QStringLiteral("16:9");

    const TimelineProject saved =
        timelinePersistingActiveEditorState(timeline, owner.id, live, QStringLiteral("1:1"));
    ASSERT_TRUE(saved.tracks[0].clips[0].editorState);
    EXPECT_EQ(saved.tracks[0].clips[0].editorState->canvasRatioRawValue, QStringLiteral("1:1"));
    EXPECT_FALSE(timeline.tracks[0].clips[0].editorState); // the input is not touched
    // Folding the same look in again gives an equal timeline, so repeated saves without an edit do
    // not make the project look changed.
    EXPECT_EQ(timelinePersistingActiveEditorState(saved, owner.id, live, QStringLiteral("1:1")),
              saved);
    // Without an owner there is no clip to write to, and the timeline comes back as it was.
    EXPECT_EQ(timelinePersistingActiveEditorState(timeline, std::nullopt, live, "1:1"), timeline);

    // An owner on a second screen track is not refreshed.
    TimelineProject twoTracks = timeline;
    const TimelineClip elsewhere = test::screenClip(0, 2);
    // The id does exist in this timeline, so the unchanged result comes from the track it sits on
    // and not from a failed lookup.
    twoTracks.tracks.push_back({QUuid::createUuid(), TimelineTrackKind::screen, {elsewhere}});
    EXPECT_EQ(timelinePersistingActiveEditorState(twoTracks, elsewhere.id, live, "1:1"), twoTracks);
}

TEST(ProjectSnapshot, TitleAndEmptySections)
{
    ProjectSnapshotInput input;
    input.projectID = QUuid::createUuid();
    input.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/a.mov"));
    input.titleStem = QStringLiteral("Untitled");
    input.timelineDuration = 2;
    input.timeline = TimelineProject::empty(QStringLiteral("t"));
    input.editorState = test::minimalEditorState();
    ZelProjectChatTranscript blank;
    // An id of spaces alone counts as blank. With no other content in the transcript, the chat
    // section is left out instead of being stored empty.
    blank.lastResponseID = QStringLiteral("   ");
    input.projectChat = blank;
    const ZelProjectFile project = makeProjectSnapshot(input, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(project.title, QStringLiteral("Untitled.zel"));
    EXPECT_EQ(project.version, 3);
    EXPECT_TRUE(project.timeline);
    EXPECT_FALSE(project.projectChat);
}

TEST(ProjectPublishSection, UntouchedPanelStoresOnlyTheDefaultPrompt)
{
    const auto untouched = currentProjectPublishState(ProjectPublishForm{});
    ASSERT_TRUE(untouched);
    EXPECT_EQ(untouched->contentPrompt, kDefaultProjectPublishContentPrompt);
    // Pins the length of the prompt, so an edit that adds or drops even one character fails here.
    EXPECT_EQ(kDefaultProjectPublishContentPrompt.size(), 261);
    ZelProjectPublishState onlyPrompt;
    onlyPrompt.contentPrompt = kDefaultProjectPublishContentPrompt;
    // Comparing whole structs also proves that an untouched form leaks no other field into the
    // stored section.
    EXPECT_EQ(*untouched, onlyPrompt);

    ProjectPublishForm emptied;
    // Spaces alone count as an emptied prompt. Nothing else is filled in, so there is no section
    // to store.
    emptied.contentPrompt = QStringLiteral("  ");
    EXPECT_FALSE(currentProjectPublishState(emptied));

    // A previous YouTube submission alone keeps the section, with the default prompt.
    emptied.lastYouTubeSubmission = ZelProjectPublishPlatformStatus{QStringLiteral("v1")};
    auto kept = currentProjectPublishState(emptied);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->contentPrompt, kDefaultProjectPublishContentPrompt);
}

TEST(ProjectPublishSection, FormValuesAreCleanedWhenStored)
{
    QTemporaryDir dir;
    const QString present = dir.filePath("frame.png");
    QFile file(present);
    // The cover file must really exist on disk, because covers whose file is gone are dropped when
    // the form is stored. The second cover, deleted.png, is never created and shows that case.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    ProjectPublishForm form;
    // Commas and line breaks both separate keywords, and the repeated b is stored once.
    form.keywordsText = QStringLiteral("a, b\nb");
    // The start of -3 is raised to 0 and the title is trimmed to "Intro". The second chapter has a
    // blank title and is dropped, although its time is valid.
    form.chapters = {{-3, QStringLiteral(" Intro ")}, {5, QStringLiteral("  ")}};
    form.coverAttachments = {
        {ZelProjectPublishCoverAttachment::Kind::videoFrame, QUrl::fromLocalFile(present)},
        {ZelProjectPublishCoverAttachment::Kind::cameraFrame,
         QUrl::fromLocalFile(dir.filePath("deleted.png"))}};
    form.title = QStringLiteral("  Demo ");
    const auto stored = currentProjectPublishState(form);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->keywords, (std::vector<QString>{"a", "b"}));
    ASSERT_EQ(stored->chapters.size(), 1u);
    EXPECT_EQ(stored->chapters[0], (ZelProjectPublishChapter{0, QStringLiteral("Intro")}));
    ASSERT_EQ(stored->coverAttachments.size(), 1u);
    EXPECT_EQ(stored->youtubeTitle, QStringLiteral("Demo"));

    const ProjectPublishForm restored = restoredProjectPublishForm(stored);
    // The text is rebuilt from the cleaned list and joined with a comma and a space, so the line
    // break and the duplicate do not come back.
    EXPECT_EQ(restored.keywordsText, QStringLiteral("a, b"));
    EXPECT_TRUE(restored.hasAttemptedDefaultMetadata);
}

TEST(ProjectPublishSection, RestoringFillsDefaultsAndTheShareHistory)
{
    const ProjectPublishForm none = restoredProjectPublishForm(std::nullopt);
    EXPECT_EQ(none.contentPrompt, kDefaultProjectPublishContentPrompt);
    EXPECT_FALSE(none.hasAttemptedDefaultMetadata);
    EXPECT_TRUE(none.framboltShareHistory.empty());

    ZelProjectPublishState stored;
    // Five entries more than the restored form keeps. Only the resulting count is checked, not
    // which entries remain.
    for (int i = 0; i < 25; ++i)
        stored.framboltShareHistory.push_back({QString::number(i)});
    EXPECT_EQ(restoredProjectPublishForm(stored).framboltShareHistory.size(), 20u);
    // A share history alone does not count as attempted metadata, unlike the section with title,
    // keywords and chapters in the test above.
    EXPECT_FALSE(restoredProjectPublishForm(stored).hasAttemptedDefaultMetadata);
}

} // namespace
} // namespace frambolt
