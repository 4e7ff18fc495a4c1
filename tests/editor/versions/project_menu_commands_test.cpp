// "Save to Version History", "Duplicate Project", Ctrl-S and the closing teardown on an editor
// saving into a temporary home.

#include "editor/shell/frambolt_editor_view.h"

#include "editor/support/editor_view_test_support.h"
#include "project/file_system.h"
#include "project/zel_project_service.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/versions/versions_controller.h"
#include "editor/export/export_controller.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Opens editors on a project named Demo.zel and collects the duplicates they would open in
// `opened`, so a test can inspect those sessions without further windows.
class ProjectMenuCommandsTest : public test::EditorViewTest {
protected:
    ProjectMenuCommandsTest()
    {
        session.timeline.tracks[0].clips = {test::clipOf(session.sourceURL, 0, 4)};
        // The fixed name makes the names of the copies predictable. The folder is created in
        // open(), before the editor needs it.
        session.projectFileURL = QUrl::fromLocalFile(projectsDir + QStringLiteral("/Demo.zel"));
    }
    std::unique_ptr<FramboltEditorView> open()
    {
        QDir().mkpath(projectsDir);
        auto view = EditorViewTest::open();
        view->controllers().versions().projectMenuHooks().openDuplicatedProject =
            [this](const EditorSession& copy) { opened.push_back(copy); };
        return view;
    }
    static std::string message(FramboltEditorView& view)
    {
        // No message reads as an empty string, so a missing message fails a comparison instead of
        // throwing.
        return view.state().exportMessage.value_or(QString()).toStdString();
    }
    // An edit, so the project holds content the history has not seen (opening the project
    // stored its first version).
    static void edit(FramboltEditorView& view)
    {
        // Held by value, because the calls below change the view's state and the split replaces
        // this clip.
        const TimelineClip clip = view.state().editorTimeline.tracks[0].clips.at(0);
        view.selectTimelineClip(selection::Screen{clip.id}, false);
        // The split happens at the playhead, so it is moved one second into the clip, away from
        // its edges.
        view.setPlaybackTime(clip.startTime + 1, false);
        // A failed ASSERT leaves only this helper; the calling test carries on and is still marked
        // as failed.
        ASSERT_TRUE(view.controllers().timeline().edits().splitSelectedTimelineClipAtPlayhead());
    }
    std::vector<EditorSession> opened;
};

TEST_F(ProjectMenuCommandsTest, SavingTheSameStateTwiceSaysItIsAlreadyInTheHistory)
{
    auto view = open();
    // Without this edit the first save would already find its content in the history, since
    // opening stored it.
    edit(*view);
    view->controllers().versions().saveProjectToVersionHistoryFromMenu();
    EXPECT_EQ(message(*view), "Saved to version history.");
    // Cleared so that the next message can only come from the second save.
    view->controllers().exports().clearExportMessage();
    view->controllers().versions().saveProjectToVersionHistoryFromMenu();
    EXPECT_EQ(message(*view), "Current state already exists in version history.");
    EXPECT_FALSE(view->state().versions.versionsStatusIsError);
}

TEST_F(ProjectMenuCommandsTest, AVersionThatCannotBeWrittenIsReportedAsAFailure)
{
    auto view = open();
    // The versions folder's place is taken by a plain file: no version can be written.
    const auto root = FileSystem::framboltProjectVersionsRootDirectory();
    ASSERT_TRUE(root);
    // The folder has to go first, since a file cannot be created where a directory stands.
    ASSERT_TRUE(QDir(root->toLocalFile()).removeRecursively());
    // Opening for writing creates the empty file; the temporary QFile closes it at the end of the
    // statement.
    ASSERT_TRUE(QFile(root->toLocalFile()).open(QIODevice::WriteOnly));
    // Plants an older status that is not an error. The message checked below must come from the
    // failed save, not from this text.
    view->controllers().versions().versionHistory().setStatus(QStringLiteral("stale"), false);
    edit(*view);
    view->controllers().versions().saveProjectToVersionHistoryFromMenu();
    EXPECT_TRUE(message(*view).starts_with("Save to Version History failed: ")) << message(*view);
}

TEST_F(ProjectMenuCommandsTest, DuplicatesAreWrittenBesideTheProjectUnderFreeNames)
{
    auto view = open();
    const QUuid originalID = view->state().currentProjectID;
    // The first copy takes "Demo copy", so the second call finds that name in use and moves on to
    // "Demo copy 2".
    view->controllers().versions().duplicateProjectFromMenu();
    view->controllers().versions().duplicateProjectFromMenu();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].projectFileURL->toLocalFile(), projectsDir + "/Demo copy.zel");
    EXPECT_EQ(opened[1].projectFileURL->toLocalFile(), projectsDir + "/Demo copy 2.zel");
    // Reads the copy back from disk. An unreadable file becomes empty data, which fails to decode
    // and stops at the ASSERT below.
    const auto copy = ZelProjectService().decodeProject(
        readWholeFile(opened[0].projectFileURL->toLocalFile()).value_or(""));
    ASSERT_TRUE(copy);
    // A copy gets a project id of its own, shared by its file and the session handed on. With the
    // original's id, both projects would claim the same version history.
    EXPECT_NE(copy->projectID, originalID);
    EXPECT_NE(opened[0].projectID, opened[1].projectID);
    EXPECT_EQ(copy->projectID, opened[0].projectID);
    EXPECT_EQ(copy->title, "Demo copy.zel");
    EXPECT_EQ(copy->timeline, saved(*view).timeline);
    EXPECT_TRUE(opened[0].beginTitleEditingOnAppear);
    EXPECT_EQ(opened[0].mouseTraceSidecarURL, std::nullopt);
    EXPECT_TRUE(opened[0].autoCaptionSourceClipIDs.empty());
    EXPECT_EQ(opened[0].timeline.tracks.size(), 5u);
    // The original stays the editor's project.
    EXPECT_EQ(view->state().currentProjectID, originalID);
    EXPECT_EQ(view->document().projectFileURL()->toLocalFile(), projectsDir + "/Demo.zel");
    EXPECT_FALSE(view->state().exportMessage);
}

TEST_F(ProjectMenuCommandsTest, WhileAVersionIsReviewedTheMenuCommandsAndSavingAreRefused)
{
    auto view = open();
    view->controllers().versions().saveProjectToVersionHistoryFromMenu();
    view->controllers().exports().clearExportMessage();
    // Brings the list up to date before its first entry is taken for the review.
    view->controllers().versions().refreshProjectVersionEntries();
    ASSERT_FALSE(view->state().versions.projectVersionEntries.empty());
    view->controllers().versions().loadProjectVersionForReview(
        view->state().versions.projectVersionEntries.front());
    ASSERT_TRUE(view->state().versions.isPreviewingProjectVersion);

    view->controllers().versions().duplicateProjectFromMenu();
    const QString duplicating = QStringLiteral(
        "Restore the loaded version or return to the current project before duplicating.");
    EXPECT_EQ(message(*view), duplicating.toStdString());
    // The refusal appears both as the editor's message and as the panel's status, with the same
    // text.
    EXPECT_EQ(view->state().versions.versionsStatusMessage, duplicating);
    EXPECT_TRUE(opened.empty());
    view->controllers().versions().saveProjectToVersionHistoryFromMenu();
    EXPECT_EQ(message(*view), "Restore the loaded version or return to the current project "
                              "before saving a new version.");
    EXPECT_FALSE(view->state().versions.versionsStatusIsError);

    // Cleared so that the check at the end shows that a refused save reports in the panel's status
    // alone.
    view->controllers().exports().clearExportMessage();
    view->controllers().versions().saveProject();
    EXPECT_EQ(view->state().versions.versionsStatusMessage,
              "Restore the loaded version before saving it.");
    EXPECT_FALSE(view->state().exportMessage);
}

// With no projects folder the editor has nowhere to save by itself, so saving has to ask through
// the hook.
TEST(ProjectSaveCommand, WithoutAProjectsFolderAsksWhereAndSavesThere)
{
    test::TempHome home;
    QSettings settings(home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    EditorSession session;
    session.projectID = QUuid::createUuid();
    session.sourceURL = QUrl::fromLocalFile(home.filePath(QStringLiteral("take.mov")));
    session.timelineDuration = 4;
    session.timeline = TimelineProject::empty(QStringLiteral("Take"));
    session.timeline.tracks.front().clips.push_back(test::screenClip(0, 4));
    FramboltEditorView::Options options;
    options.projectsDirectory = []() -> std::expected<QUrl, QString> {
        return std::unexpected(QStringLiteral("no projects folder"));
    };
    FramboltEditorView view(session, settings, options);
    int asked = 0;
    // Captured by reference: empty it stands for a cancelled dialog, and assigning it later
    // changes what the hook returns.
    std::optional<QUrl> answer;
    view.controllers().versions().projectMenuHooks().chooseProjectSaveLocation = [&] {
        ++asked;
        return answer;
    };
    view.controllers().versions().saveProject(); // cancelled
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(view.state().exportMessage);

    answer = QUrl::fromLocalFile(home.filePath(QStringLiteral("Chosen.zel")));
    view.controllers().versions().saveProject();
    // The cancelled attempt left no location behind, so the second save asks again.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(view.state().exportMessage, "Project saved: Chosen.zel");
    EXPECT_TRUE(QFileInfo::exists(answer->toLocalFile()));
}

} // namespace
} // namespace frambolt
