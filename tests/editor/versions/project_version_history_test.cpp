#include "editor/shell/frambolt_editor_view.h"

#include "core/atomic_file.h"
#include "editor/model/versions/version_history_texts.h"
#include "editor/support/editor_test_support.h"
#include "project/project_version_store.h"
#include "project/zel_project_service.h"
#include "support/temp_home.h"
#include "editor/versions/versions_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

EditorSession versionedSession()
{
    EditorSession session;
    session.id = QUuid::createUuid();
    session.projectID = QUuid::createUuid();
    session.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/Version take.mov"));
    session.timelineDuration = 8;
    session.timeline = TimelineProject::empty(QStringLiteral("Demo"));
    session.timeline.tracks[0].clips.push_back(test::screenClip(0, 8));
    return session;
}

// An editor window over a temporary home, with the clock of the version history in hand.
class VersionHistoryTest : public test::TempHomeTest {
protected:
    std::unique_ptr<FramboltEditorView> openEditor(EditorSession session = versionedSession())
    {
        FramboltEditorView::Options o;
        o.clock = [this] { return undoClock; };
        o.projectsDirectory = [this]() -> std::expected<QUrl, QString> {
            QDir().mkpath(projectsDir);
            return QUrl::fromLocalFile(projectsDir);
        };
        o.versionClock = [this] { return now; };
        auto view = std::make_unique<FramboltEditorView>(std::move(session), settings, o);
        // The segment's look as start-up applies it: edits of it are undo steps.
        const TimelineClip segment = view->state().editorTimeline.tracks[0].clips[0];
        view->segmentState().applyEditorState(test::minimalEditorState(), true, true, segment);
        QCoreApplication::processEvents();
        view->openProjectFileOnAppear();
        return view;
    }

    void editPadding(FramboltEditorView& view, double padding)
    {
        undoClock += 10;
        view.commitLook([&](EditorLookEdit& edit) { edit.look().paddingAmount = padding; });
        view.waitForPendingWrites();
    }

    QString versionsFolder(FramboltEditorView& view)
    {
        return ProjectVersionService()
            .versionsDirectory(view.state().currentProjectID,
                               view.controllers().versions().versionHistory().preferredTitle())
            ->toLocalFile();
    }

    int versionFileCount(FramboltEditorView& view)
    {
        return int(QDir(versionsFolder(view)).entryList({"*.zel"}, QDir::Files).size());
    }

    QByteArray projectFileBytes(FramboltEditorView& view)
    {
        return readWholeFile(view.document().projectFileURL()->toLocalFile()).value_or("");
    }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    QString projectsDir = home.filePath(QStringLiteral("Projects"));
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    double undoClock = 1000;
};

TEST_F(VersionHistoryTest, FirstSaveWritesTheFirstVersionAndAChangeIsStoredFiveMinutesLater)
{
    auto view = openEditor();
    const VersionHistoryState& v = view->state().versions;
    ASSERT_EQ(v.projectVersionEntries.size(), 1u);
    EXPECT_EQ(v.versionDirtySince, std::nullopt);
    EXPECT_EQ(view->controllers().versions().currentVersionStatusText(),
              "Current state matches saved history");

    // A change at T marks the saved content as missing from the history at T.
    const QDateTime changedAt = now;
    editPadding(*view, 64);
    EXPECT_EQ(v.versionDirtySince, changedAt);
    EXPECT_EQ(view->controllers().versions().currentVersionStatusText(),
              "Unsaved to version history");

    // Later changes do not move T; ticks before T + 300 s write nothing.
    now = changedAt.addSecs(120);
    editPadding(*view, 70);
    EXPECT_EQ(v.versionDirtySince, changedAt);
    now = changedAt.addSecs(299);
    view->controllers().versions().runVersionAutosaveCheck();
    EXPECT_EQ(versionFileCount(*view), 1);

    // The first tick at or after T + 300 s stores the latest saved content.
    now = changedAt.addSecs(300);
    view->controllers().versions().runVersionAutosaveCheck();
    EXPECT_EQ(versionFileCount(*view), 2);
    ASSERT_EQ(v.projectVersionEntries.size(), 2u);
    EXPECT_EQ(v.projectVersionEntries.front().savedAt, now);
    EXPECT_EQ(v.projectVersionEntries.front().contentHash,
              *view->document().latestPersistedProjectContentHash());
    EXPECT_EQ(v.versionDirtySince, std::nullopt);
    EXPECT_EQ(v.versionsStatusMessage, std::nullopt); // an automatic version says nothing

    // A change undone before the tick: the content is stored already, the mark is cleared.
    now = now.addSecs(60);
    editPadding(*view, 80);
    EXPECT_TRUE(v.versionDirtySince);
    view->undo();
    view->document().autosaveProject(); // an undone look reaches the file with the next save
    view->waitForPendingWrites();
    EXPECT_EQ(v.versionDirtySince, std::nullopt);
    now = now.addSecs(600);
    view->controllers().versions().runVersionAutosaveCheck();
    EXPECT_EQ(versionFileCount(*view), 2);
}

TEST_F(VersionHistoryTest, SaveVersionTwiceStoresOnceAndAFailedVersionIsRetriedEveryTick)
{
    auto view = openEditor();
    const VersionHistoryState& v = view->state().versions;
    editPadding(*view, 64);

    view->controllers().versions().saveProjectVersionFromPanel();
    EXPECT_EQ(v.versionsStatusMessage, "Saved a new version.");
    EXPECT_FALSE(v.versionsStatusIsError);
    EXPECT_EQ(view->controllers().versions().currentVersionStatusText(),
              "Current state matches saved history");
    now = now.addSecs(1);
    view->controllers().versions().saveProjectVersionFromPanel();
    EXPECT_EQ(v.versionsStatusMessage, "Current state already exists in version history.");
    EXPECT_EQ(versionFileCount(*view), 2);

    // The versions folder cannot take a file: it was replaced by a plain file (tests may run
    // as root, for whom permissions block nothing).
    const QString folder = versionsFolder(*view);
    const QString moved = folder + QStringLiteral(".away");
    ASSERT_TRUE(QDir().rename(folder, moved));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QDateTime changedAt = now;
    editPadding(*view, 72);
    for (int tick = 5; tick <= 7; ++tick) {
        now = changedAt.addSecs(60 * tick);
        view->controllers().versions().runVersionAutosaveCheck();
        EXPECT_TRUE(v.versionsStatusIsError);
        EXPECT_TRUE(v.versionsStatusMessage->startsWith("Version save failed: "))
            << v.versionsStatusMessage->toStdString();
        EXPECT_EQ(v.versionDirtySince, changedAt);
    }

    // Once the folder is back, the next tick stores the version and clears the error.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(moved, folder));
    now = changedAt.addSecs(480);
    view->controllers().versions().runVersionAutosaveCheck();
    EXPECT_EQ(versionFileCount(*view), 3);
    EXPECT_EQ(v.versionDirtySince, std::nullopt);
    EXPECT_FALSE(v.versionsStatusIsError);
}

TEST_F(VersionHistoryTest, VersionFilesOfTheSameSecondNeverReplaceEachOther)
{
    auto view = openEditor();
    editPadding(*view, 64);
    view->controllers().versions().saveProjectVersionFromPanel();
    // Another window took the next free name in the meantime: it stays as it was. (A whole
    // document that is not this project's: listings leave it alone.)
    const QString stem = ProjectVersionService().versionFileStem(now);
    const QString taken = QDir(versionsFolder(*view)).filePath(stem + QStringLiteral("-3.zel"));
    ASSERT_TRUE(writeFileAtomically(taken, R"({"writer": "not ours"})"));
    editPadding(*view, 65);
    view->controllers().versions().saveProjectVersionFromPanel();

    const QStringList names =
        QDir(versionsFolder(*view)).entryList({"*.zel"}, QDir::Files, QDir::Time | QDir::Reversed);
    EXPECT_EQ(names,
              QStringList({stem + ".zel", stem + "-2.zel", stem + "-3.zel", stem + "-4.zel"}));
    EXPECT_EQ(*readWholeFile(taken), R"({"writer": "not ours"})");
    EXPECT_EQ(view->state().versions.projectVersionEntries.size(), 3u);
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

TEST_F(VersionHistoryTest, AProjectFileChangedElsewhereIsNeverWrittenOver)
{
    auto view = openEditor();
    editPadding(*view, 64);
    const QString path = view->document().projectFileURL()->toLocalFile();
    const QString name = QFileInfo(path).fileName();

    // Touched only: same content apart from the save time, newer modification time.
    ZelProjectFile same = *view->document().latestPersistedProjectSnapshot();
    same.savedAt = same.savedAt.addSecs(30);
    ASSERT_TRUE(writeFileAtomically(path, *ZelProjectService().encodedData(same)));
    editPadding(*view, 65);
    EXPECT_TRUE(view->document().saveStatus().saved)
        << view->document().saveStatus().reason.toStdString();

    // Another writer replaces the content: the next edits leave the file as that writer left it.
    ZelProjectFile other = *view->document().latestPersistedProjectSnapshot();
    other.editorState.paddingAmount = 12;
    const QByteArray theirs = *ZelProjectService().encodedData(other);
    ASSERT_TRUE(writeFileAtomically(path, theirs));
    editPadding(*view, 66);
    editPadding(*view, 67);
    EXPECT_EQ(projectFileBytes(*view), theirs);
    EXPECT_FALSE(view->document().saveStatus().saved);
    EXPECT_EQ(view->document().saveStatus().reason,
              name + " changed outside this window and was not replaced");
    // Closing cannot save in place either; the window then offers another file.
    EXPECT_FALSE(view->controllers().versions().saveOnClose());
    EXPECT_EQ(projectFileBytes(*view), theirs);
    const QString elsewhere = home.filePath(QStringLiteral("Elsewhere.zel"));
    EXPECT_TRUE(
        view->controllers().versions().saveProjectElsewhere(QUrl::fromLocalFile(elsewhere)));
    EXPECT_EQ(
        ZelProjectService().decodeProject(*readWholeFile(elsewhere))->editorState.paddingAmount,
        67);
    EXPECT_EQ(*readWholeFile(path), theirs);
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

// A project from elsewhere (code mode, the assistant) for the editor to take over.
ZelProjectFile loadedProject(const QString& title, std::optional<double> screenLength)
{
    ZelProjectFile project;
    project.projectID = QUuid::createUuid();
    project.title = title;
    project.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/Loaded.MP4"));
    project.mediaType = EditorMediaType::image;
    project.timelineDuration = 5;
    project.savedAt = QDateTime::currentDateTimeUtc();
    project.editorState = test::minimalEditorState();
    project.editorState.paddingAmount = 33;
    if (screenLength) {
        project.timeline = TimelineProject::empty(QStringLiteral("Loaded"));
        project.timeline->tracks[0].clips.push_back(test::screenClip(0, *screenLength));
    }
    return project;
}

TEST_F(VersionHistoryTest, ApplyingALoadedProjectTakesItOverAsIfOpened)
{
    auto view = openEditor();
    const QString ratioBefore = view->state().canvasRatioRawValue();
    view->setPlaybackTime(7, false);

    ZelProjectFile project = loadedProject(QStringLiteral(" Imported.ZEL "), std::nullopt);
    project.editorState.canvasRatioRawValue = QStringLiteral("2:1");
    ASSERT_TRUE(view->controllers().versions().applyLoadedProjectSnapshot(project, false));
    const EditorViewState& s = view->state();
    EXPECT_EQ(s.currentProjectID, project.projectID);
    EXPECT_EQ(s.currentProjectMediaType, EditorMediaType::video); // by the ".MP4" extension
    EXPECT_EQ(s.canvasRatioRawValue(), ratioBefore);              // "2:1" names no ratio
    ASSERT_EQ(s.editorTimeline.tracks.size(), 5u);
    EXPECT_EQ(s.editorTimeline.name, project.title);
    EXPECT_TRUE(std::ranges::all_of(s.editorTimeline.tracks,
                                    [](const TimelineTrack& t) { return t.clips.empty(); }));
    EXPECT_EQ(view->document().titleField().editableTitle, "Imported");
    EXPECT_EQ(s.look.paddingAmount, 33);
    EXPECT_FALSE(view->undoHistory().canUndo());
    EXPECT_NEAR(s.playbackTime, 5 - 0.0001, 1e-9); // no screen clips: the project's length

    // A shorter timeline moves the playhead just inside its end.
    view->setPlaybackTime(4.5, false);
    ASSERT_TRUE(view->controllers().versions().applyLoadedProjectSnapshot(
        loadedProject("Short", 3.0), false));
    EXPECT_NEAR(view->state().playbackTime, 3 - 0.0001, 1e-9);
}

TEST_F(VersionHistoryTest, ApplyingWithSavingStoresTheReplacedStateFirstOrAppliesNothing)
{
    auto view = openEditor();
    editPadding(*view, 64);
    const QString replacedHash = *view->document().latestPersistedProjectContentHash();
    const QUuid replacedID = view->state().currentProjectID;
    const QString replacedTitle = view->controllers().versions().versionHistory().preferredTitle();
    const QString path = view->document().projectFileURL()->toLocalFile();

    const ZelProjectFile project = loadedProject("Proposal", 6.0);
    ASSERT_TRUE(view->controllers().versions().applyLoadedProjectSnapshot(project, true));
    view->waitForPendingWrites();
    // The replaced state is a version of its project; the file holds the applied one at once,
    // with a history of its own.
    const auto replacedHistory = ProjectVersionService().listVersions(replacedID, replacedTitle);
    EXPECT_TRUE(std::ranges::any_of(*replacedHistory,
                                    [&](const auto& e) { return e.contentHash == replacedHash; }));
    ASSERT_EQ(view->state().versions.projectVersionEntries.size(), 1u);
    EXPECT_EQ(view->state().versions.projectVersionEntries[0].projectID, project.projectID);
    const auto written = ZelProjectService().decodeProject(*readWholeFile(path));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->projectID, project.projectID);
    EXPECT_EQ(written->editorState.paddingAmount, 33);

    // When the replaced state cannot be stored, nothing is applied.
    auto second = openEditor();
    editPadding(*second, 50);
    const QString folder = versionsFolder(*second);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QUuid before = second->state().currentProjectID;
    auto refused = second->controllers().versions().applyLoadedProjectSnapshot(
        loadedProject("Proposal", 6.0), true);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(
        refused.error().startsWith("The current project could not be stored in version history: "));
    EXPECT_EQ(second->state().currentProjectID, before);
    EXPECT_EQ(second->state().look.paddingAmount, 50);
}

TEST_F(VersionHistoryTest, WritingALoadedProjectNeedsALocation)
{
    FramboltEditorView::Options o;
    o.projectsDirectory = []() -> std::expected<QUrl, QString> {
        return std::unexpected(QStringLiteral("No projects folder."));
    };
    FramboltEditorView view(versionedSession(), settings, o);
    auto written =
        view.controllers().versions().persistLoadedProjectSnapshot(loadedProject("Lost", 2.0));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "Frambolt could not determine where to write the restored project.");
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

class VersionReviewTest : public VersionHistoryTest {
protected:
    // Versions A (padding 64) and B (70), then an unsaved-to-history state (75).
    void SetUp() override
    {
        view = openEditor();
        now = now.addSecs(60);
        editPadding(*view, 64);
        view->controllers().versions().saveProjectVersionFromPanel();
        a = view->state().versions.projectVersionEntries.front();
        now = now.addSecs(60);
        editPadding(*view, 70);
        view->controllers().versions().saveProjectVersionFromPanel();
        b = view->state().versions.projectVersionEntries.front();
        now = now.addSecs(60);
        editPadding(*view, 75);
        fileBefore = projectFileBytes(*view);
    }

    double padding() const { return view->state().look.paddingAmount; }

    std::unique_ptr<FramboltEditorView> view;
    ProjectVersionEntry a;
    ProjectVersionEntry b;
    QByteArray fileBefore;
};

TEST_F(VersionReviewTest, ReviewingVersionsLeavesTheFileAloneAndCurrentReturnsToTheStateBefore)
{
    const VersionHistoryState& v = view->state().versions;
    view->controllers().versions().loadProjectVersionForReview(a);
    EXPECT_TRUE(v.isPreviewingProjectVersion);
    EXPECT_EQ(padding(), 64);
    EXPECT_EQ(v.versionsStatusMessage,
              "Loaded " + versionHistoryDateText(a.savedAt) + " for review.");
    // The state being left was stored as a version.
    EXPECT_TRUE(view->controllers().versions().versionHistory().hasSavedVersion(
        *view->document().latestPersistedProjectContentHash()));

    view->controllers().versions().loadProjectVersionForReview(b);
    EXPECT_EQ(padding(), 70);
    editPadding(*view, 90); // review edits are not saved
    EXPECT_EQ(projectFileBytes(*view), fileBefore);
    view->controllers().versions().saveProjectVersionFromPanel();
    EXPECT_EQ(v.versionsStatusMessage, "Return to current or restore the loaded version before "
                                       "saving a new version.");

    view->controllers().versions().returnToCurrentProject();
    EXPECT_FALSE(v.isPreviewingProjectVersion);
    EXPECT_EQ(padding(), 75); // the state before A, not A
    EXPECT_EQ(v.versionsStatusMessage, "Returned to the current project.");
    EXPECT_EQ(projectFileBytes(*view), fileBefore);
}

TEST_F(VersionHistoryTest, ClosingThePanelDuringAReviewReturnsWithAnEmptyStatus)
{
    auto view = openEditor();
    view->startEditorOnAppear({}); // the panel reactions follow the state from here on
    EXPECT_TRUE(view->controllers().versions().versionHistory().isVersionAutosaveTimerActive());
    now = now.addSecs(60);
    editPadding(*view, 64);
    const VersionHistoryState& v = view->state().versions;
    view->controllers().workspace().togglePanel(EditorSidePanel::versions);
    const ProjectVersionEntry first = v.projectVersionEntries.back();
    view->controllers().versions().loadProjectVersionForReview(first);
    ASSERT_TRUE(v.isPreviewingProjectVersion);
    EXPECT_NE(view->state().look.paddingAmount, 64);

    view->controllers().workspace().togglePanel(EditorSidePanel::versions);
    EXPECT_FALSE(v.isPreviewingProjectVersion);
    EXPECT_EQ(view->state().look.paddingAmount, 64);
    EXPECT_EQ(v.versionsStatusMessage, std::nullopt);
}

TEST_F(VersionReviewTest, AnEntryHandedFromTheListItselfStaysTheOneLoaded)
{
    // Keeping the state being left adds a version to this very list, so an entry passed by
    // reference into it would shift to its neighbour (or be freed) half way through the load.
    const VersionHistoryState& v = view->state().versions;
    const auto inList =
        std::ranges::find(v.projectVersionEntries, a.url, &ProjectVersionEntry::url);
    ASSERT_NE(inList, v.projectVersionEntries.end());
    const std::size_t listed = v.projectVersionEntries.size();
    view->controllers().versions().loadProjectVersionForReview(*inList);
    EXPECT_EQ(v.projectVersionEntries.size(), listed + 1); // the list changed under the load
    EXPECT_EQ(padding(), 64);
    EXPECT_EQ(v.loadedProjectVersionEntryID, std::optional(a.url));
    EXPECT_EQ(v.versionsStatusMessage,
              "Loaded " + versionHistoryDateText(a.savedAt) + " for review.");
}

TEST_F(VersionReviewTest, RestoreWritesTheReviewedVersionWithItsEdits)
{
    const VersionHistoryState& v = view->state().versions;
    view->controllers().versions().restoreLoadedProjectVersion();
    EXPECT_EQ(v.versionsStatusMessage, "Load a version before restoring.");
    EXPECT_TRUE(v.versionsStatusIsError);

    view->controllers().versions().loadProjectVersionForReview(a);
    editPadding(*view, 66);
    view->controllers().versions().restoreLoadedProjectVersion();
    EXPECT_EQ(v.versionsStatusMessage, "Restored " + versionHistoryDateText(a.savedAt) + ".");
    EXPECT_FALSE(v.isPreviewingProjectVersion);
    const auto written =
        ZelProjectService().decodeProject(projectFileBytes(*view)).value().editorState;
    EXPECT_EQ(written.paddingAmount, 66);

    // The entry under review vanished from the list meanwhile.
    view->controllers().versions().loadProjectVersionForReview(b);
    ASSERT_TRUE(QFile::remove(b.url.toLocalFile()));
    view->controllers().versions().refreshProjectVersionEntries();
    view->controllers().versions().restoreLoadedProjectVersion();
    EXPECT_EQ(v.versionsStatusMessage, "Restored loaded version.");
    EXPECT_EQ(ZelProjectService().decodeProject(projectFileBytes(*view))->editorState.paddingAmount,
              70);
}

TEST_F(VersionReviewTest, ALoadThatCannotKeepTheCurrentStateChangesNothing)
{
    const VersionHistoryState& v = view->state().versions;
    // The version file was deleted since the list was read.
    ASSERT_TRUE(QFile::remove(a.url.toLocalFile()));
    view->controllers().versions().loadProjectVersionForReview(a);
    EXPECT_TRUE(v.versionsStatusMessage->startsWith("Load failed: "));
    EXPECT_TRUE(v.versionsStatusIsError);
    EXPECT_FALSE(v.isPreviewingProjectVersion);
    EXPECT_EQ(padding(), 75);

    // The project file changed elsewhere: the state being left cannot be saved, so the review
    // does not begin (it could otherwise be lost by a restore).
    ZelProjectFile other = *view->document().latestPersistedProjectSnapshot();
    other.editorState.paddingAmount = 1;
    const QByteArray theirs = *ZelProjectService().encodedData(other);
    const QString path = view->document().projectFileURL()->toLocalFile();
    ASSERT_TRUE(writeFileAtomically(path, theirs));
    view->controllers().versions().loadProjectVersionForReview(b);
    EXPECT_EQ(*v.versionsStatusMessage,
              "Load failed: the current project could not be saved: " + QFileInfo(path).fileName() +
                  " changed outside this window and was not replaced");
    EXPECT_FALSE(v.isPreviewingProjectVersion);
    EXPECT_EQ(padding(), 75);
    EXPECT_EQ(*readWholeFile(path), theirs);
}

} // namespace
} // namespace frambolt
