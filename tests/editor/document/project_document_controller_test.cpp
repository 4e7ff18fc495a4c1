/*
 * Runs ProjectDocumentController against real files in a temporary directory. The fixture hands
 * the controller two callbacks, one giving a project snapshot and one giving the projects folder,
 * and both read fixture fields that a test changes to alter the content or make a save fail. Tests
 * call autosaveProject, then waitForPendingWrites, and only then look at the file, the title and
 * the save status. The snapshot and persist counters show whether a save got as far as reading the
 * project or finishing its write.
 */
#include "editor/document/project_document_controller.h"

#include "core/atomic_file.h"
#include "editor/support/editor_test_support.h"
#include "support/event_loop_waits.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The ID is a parameter because it decides whether a file on disk belongs to the controller's
// project or to another one. The timeline is empty, and the duration of 3 is a default that the
// fixture's snapshots override.
ZelProjectFile projectFor(const QUuid& id, const QUrl& source)
{
    ZelProjectFile project;
    project.projectID = id;
    project.sourceURL = source;
    project.title = QStringLiteral("t.zel");
    project.timelineDuration = 3;
    project.savedAt = QDateTime::currentDateTimeUtc();
    project.editorState = test::minimalEditorState();
    project.timeline = TimelineProject::empty(QStringLiteral("t"));
    return project;
}

class ProjectDocumentControllerTest : public ::testing::Test {
protected:
    ProjectDocumentControllerTest()
    {
        projects = QUrl::fromLocalFile(dir.filePath("Projects"));
        QDir().mkpath(projects.toLocalFile());
    }

    // The callbacks capture the fixture and read its fields when called, so a change to duration
    // or projectsAvailable takes effect at the next save. The source field is shared as well: a
    // second call here also changes what an earlier controller's snapshots contain. Every
    // controller made by one test has the same projectID. A controller must not outlive the
    // fixture.
    std::unique_ptr<ProjectDocumentController> controller(const char* sourceName = "Take 1.mov")
    {
        source = QUrl::fromLocalFile(dir.filePath(QString::fromUtf8(sourceName)));
        auto c = std::make_unique<ProjectDocumentController>(
            projectID, source,
            [this] {
                ++snapshots;
                ZelProjectFile p = projectFor(projectID, source);
                p.timelineDuration = duration;
                return p;
            },
            [this]() -> std::expected<QUrl, QString> {
                // The error text becomes the reason shown in the save status, which the tests
                // compare word for word.
                if (!projectsAvailable)
                    return std::unexpected(QStringLiteral("No projects folder."));
                return projects;
            });
        c->setPersistHandler([this](const ZelProjectFile&) { ++persisted; });
        return c;
    }

    QString projectPath(const char* name) const
    {
        return QDir(projects.toLocalFile()).filePath(QString::fromUtf8(name));
    }

    test::TempHome home;
    QTemporaryDir dir;
    QUrl projects;
    QUrl source;
    QUuid projectID = QUuid::createUuid();
    double duration = 3;
    bool projectsAvailable = true;
    int snapshots = 0;
    int persisted = 0;
};

TEST_F(ProjectDocumentControllerTest, FirstSaveWritesTheDefaultFileAndRecordsIt)
{
    auto c = controller();
    // Until a file exists the title comes from the source's name, here "Take 1" from "Take 1.mov".
    // After the first save it follows the project file's stem, "edit-Take 1".
    EXPECT_EQ(c->titleField().editableTitle, QStringLiteral("Take 1"));
    c->autosaveProject();
    c->waitForPendingWrites();
    ASSERT_TRUE(c->projectFileURL());
    EXPECT_EQ(c->projectFileURL()->toLocalFile(), projectPath("edit-Take 1.zel"));
    EXPECT_TRUE(QFile::exists(projectPath("edit-Take 1.zel")));
    EXPECT_EQ(c->titleField().editableTitle, QStringLiteral("edit-Take 1"));
    EXPECT_EQ(c->titleField().layoutAnchor, QStringLiteral("edit-Take 1.zel"));
    EXPECT_TRUE(c->saveStatus().saved);
    EXPECT_EQ(persisted, 1);
    ASSERT_TRUE(c->latestPersistedProjectContentHash());
    EXPECT_EQ(c->latestPersistedProjectContentHash()->size(), 64);

    // The next save writes the same file again.
    duration = 4;
    c->autosaveProject();
    c->waitForPendingWrites();
    EXPECT_EQ(c->projectFileURL()->toLocalFile(), projectPath("edit-Take 1.zel"));
    EXPECT_EQ(ZelProjectService()
                  .decodeProject(*readWholeFile(projectPath("edit-Take 1.zel")))
                  ->timelineDuration,
              4);
}

// Ownership of a file is decided by the project ID stored in it, not by its name. A default name
// that is taken moves on to a numbered one, "edit-Take 1-2.zel", while a location set explicitly
// is not swapped for another and the save fails instead.
TEST_F(ProjectDocumentControllerTest, DefaultFileOfAnotherProjectIsNeverOverwritten)
{
    const QByteArray other =
        *ZelProjectService().encodedData(projectFor(QUuid::createUuid(), QUrl("file:///x.mov")));
    ASSERT_TRUE(writeFileAtomically(projectPath("edit-Take 1.zel"), other));
    auto c = controller();
    c->autosaveProject();
    c->waitForPendingWrites();
    EXPECT_EQ(c->projectFileURL()->toLocalFile(), projectPath("edit-Take 1-2.zel"));
    EXPECT_EQ(*readWholeFile(projectPath("edit-Take 1.zel")), other);

    // A location chosen elsewhere that holds another project is refused, not replaced.
    auto chosen = controller("Take 2.mov");
    chosen->setProjectFileURL(QUrl::fromLocalFile(projectPath("edit-Take 1.zel")));
    chosen->autosaveProject();
    chosen->waitForPendingWrites();
    EXPECT_FALSE(chosen->saveStatus().saved);
    EXPECT_TRUE(chosen->saveStatus().reason.contains(QStringLiteral("another project")));
    EXPECT_EQ(*readWholeFile(projectPath("edit-Take 1.zel")), other);
}

TEST_F(ProjectDocumentControllerTest, FailedSavesStayVisibleAnnounceOnceAndRetry)
{
    auto c = controller();
    int failures = 0;
    QObject::connect(c.get(), &ProjectDocumentController::saveFailed, [&] { ++failures; });
    projectsAvailable = false;
    c->autosaveProject();
    c->waitForPendingWrites();
    // The second save fails for the same reason as the first. The status stays failed, but
    // saveFailed is emitted only once for the two.
    c->autosaveProject();
    c->waitForPendingWrites();
    EXPECT_FALSE(c->projectFileURL());
    EXPECT_FALSE(c->saveStatus().saved);
    EXPECT_EQ(c->saveStatus().reason, QStringLiteral("No projects folder."));
    EXPECT_TRUE(c->needsSaveElsewhereOnClose());
    EXPECT_EQ(failures, 1);

    // A write that fails: the project's folder has become a plain file.
    projectsAvailable = true;
    c->autosaveProject();
    c->waitForPendingWrites();
    ASSERT_TRUE(c->saveStatus().saved);
    const QString folder = dir.filePath("Blocked");
    QDir().mkpath(folder);
    // The location is set while its folder exists. The folder is then replaced by a plain file of
    // the same name, so Demo.zel can't be created beneath it, and the failure doesn't depend on
    // permissions.
    c->setProjectFileURL(QUrl::fromLocalFile(folder + "/Demo.zel"));
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const int persistedBefore = persisted;
    c->autosaveProject();
    c->waitForPendingWrites();
    EXPECT_FALSE(c->saveStatus().saved);
    EXPECT_FALSE(c->saveStatus().reason.isEmpty());
    // The persist handler is called for completed writes only, so a failed one leaves the count as
    // it was.
    EXPECT_EQ(persisted, persistedBefore);
    // A successful save lay between the two kinds of failure, so this one is announced again and
    // the total becomes two.
    EXPECT_EQ(failures, 2);

    // The next edit retries; once it succeeds the status clears.
    QFile::remove(folder);
    QDir().mkpath(folder);
    c->autosaveProject();
    c->waitForPendingWrites();
    EXPECT_TRUE(c->saveStatus().saved);
    EXPECT_FALSE(c->needsSaveElsewhereOnClose());
    EXPECT_TRUE(QFile::exists(folder + "/Demo.zel"));
}

// A save that failed is tried again on its own, each time later (to 16 s at most), until one
// succeeds; then no try is left waiting and the next failure starts again at 0.5 s.
TEST_F(ProjectDocumentControllerTest, AFailedSaveIsTriedAgainOnItsOwnLessOftenEachTime)
{
    auto c = controller();
    projectsAvailable = false;
    c->autosaveProject();
    c->waitForPendingWrites();
    ASSERT_FALSE(c->saveStatus().saved);
    EXPECT_TRUE(c->saveRetries().isScheduled());
    EXPECT_EQ(c->saveRetries().intervalMs(), 500);
    // The try runs without an edit and fails again: the next one waits twice as long.
    int tries = 0;
    QObject::connect(c.get(), &ProjectDocumentController::saveStatusChanged, [&] { ++tries; });
    const int snapshotsBefore = snapshots;
    // The interval reads 1000 only after the try scheduled at 500 ms has run and failed. The 5
    // second limit is slack for a slow machine.
    ASSERT_TRUE(test::waitFor([&] { return c->saveRetries().intervalMs() == 1000; }, 5000));
    // The folder is asked for before the snapshot, so a missing folder costs no snapshot of the
    // project.
    EXPECT_EQ(snapshots, snapshotsBefore) << "no folder, so no snapshot was taken";
    EXPECT_EQ(tries, 0) << "the same failure again changes nothing on screen";
    // A failed save asked for by the caller lengthens the delay just as a timed one does. From
    // 1000 the five failures give 2000, 4000, 8000 and 16000, and the last stays at 16000.
    for (const int next : {2000, 4000, 8000, 16000, 16000}) {
        c->autosaveProject();
        c->waitForPendingWrites();
        EXPECT_EQ(c->saveRetries().intervalMs(), next);
    }
    projectsAvailable = true;
    c->autosaveProject();
    c->waitForPendingWrites();
    EXPECT_TRUE(c->saveStatus().saved);
    EXPECT_FALSE(c->saveRetries().isScheduled());
    EXPECT_EQ(c->saveRetries().intervalMs(), 500);

    // A closing window's controller tries nothing more.
    projectsAvailable = false;
    // The successful save above recorded a file location. Clearing it makes the next save ask for
    // the projects folder again, which now fails.
    c->setProjectFileURL(std::nullopt);
    // Stopping is lasting: the failure that follows would otherwise schedule a new try, as the
    // first one in this test did.
    c->saveRetries().stop();
    c->autosaveProject();
    c->waitForPendingWrites();
    EXPECT_FALSE(c->saveStatus().saved);
    EXPECT_FALSE(c->saveRetries().isScheduled());
}

TEST_F(ProjectDocumentControllerTest, VersionPreviewAndRestoreWriteNothing)
{
    auto c = controller();
    c->setPreviewingProjectVersion(true);
    c->autosaveProject();
    c->waitForPendingWrites();
    // The preview flag is cleared before the restore flag is set, so the second autosave shows
    // that restoring alone is enough to hold back a save. The snapshot count of 0 proves that
    // neither attempt even read the project.
    c->setPreviewingProjectVersion(false);
    c->setRestoringProjectVersion(true);
    c->autosaveProject();
    c->waitForPendingWrites();
    EXPECT_FALSE(c->projectFileURL());
    EXPECT_EQ(snapshots, 0);
}

TEST_F(ProjectDocumentControllerTest, TitleEditingRenamesTheFile)
{
    auto c = controller();
    c->autosaveProject();
    c->waitForPendingWrites();

    c->beginProjectTitleEditing();
    EXPECT_TRUE(c->titleField().isEditing);
    // The typed name is cleaned before use: the outer blanks go, the slash becomes an underscore,
    // and the typed extension is dropped whatever its case. " My/Demo.ZEL " thus ends as
    // "My_Demo.zel".
    c->setEditableProjectTitle(QStringLiteral(" My/Demo.ZEL "));
    c->finishProjectTitleEditing(true);
    c->waitForPendingWrites();
    EXPECT_EQ(c->projectFileURL()->toLocalFile(), projectPath("My_Demo.zel"));
    EXPECT_TRUE(QFile::exists(projectPath("My_Demo.zel")));
    EXPECT_FALSE(QFile::exists(projectPath("edit-Take 1.zel")));
    EXPECT_EQ(c->titleField().editableTitle, QStringLiteral("My_Demo"));

    // Only blanks keep the name; Escape restores the file's stem without renaming.
    c->beginProjectTitleEditing();
    c->setEditableProjectTitle(QStringLiteral("   "));
    c->finishProjectTitleEditing(true);
    c->waitForPendingWrites();
    EXPECT_EQ(c->projectFileURL()->toLocalFile(), projectPath("My_Demo.zel"));
    c->beginProjectTitleEditing();
    c->setEditableProjectTitle(QStringLiteral("Other"));
    c->cancelProjectTitleEditing();
    EXPECT_EQ(c->titleField().editableTitle, QStringLiteral("My_Demo"));
    EXPECT_EQ(c->projectFileURL()->toLocalFile(), projectPath("My_Demo.zel"));

    // A case-only change of its own name is a rename, not a clash.
    c->beginProjectTitleEditing();
    c->setEditableProjectTitle(QStringLiteral("my_demo"));
    c->finishProjectTitleEditing(true);
    c->waitForPendingWrites();
    // This compares the recorded path, so it checks the new case even on a file system that
    // ignores case.
    EXPECT_EQ(c->projectFileURL()->toLocalFile(), projectPath("my_demo.zel"));

    // Another project's name, differing only in case, is refused and the title snaps back.
    ASSERT_TRUE(writeFileAtomically(projectPath("Talk.zel"), "{}"));
    c->beginProjectTitleEditing();
    c->setEditableProjectTitle(QStringLiteral("TALK"));
    c->finishProjectTitleEditing(true);
    c->waitForPendingWrites();
    // The message names the file found in the folder, Talk.zel, and not the typed TALK. The
    // refusal also holds on a case-sensitive file system, where both names could exist side by
    // side.
    EXPECT_EQ(c->exportMessage(),
              QStringLiteral("Rename failed: Talk.zel already exists in this folder."));
    EXPECT_EQ(c->projectFileURL()->toLocalFile(), projectPath("my_demo.zel"));
    EXPECT_EQ(c->titleField().editableTitle, QStringLiteral("my_demo"));
}

// An autosave during title editing commits the typed name and closes the field. The result is one
// file under the new name, with none left under the old.
TEST_F(ProjectDocumentControllerTest, AnEditWhileTheTitleIsOpenRenamesFirst)
{
    auto c = controller();
    c->autosaveProject();
    c->waitForPendingWrites();
    c->beginProjectTitleEditing();
    c->setEditableProjectTitle(QStringLiteral("Renamed"));
    c->autosaveProject();
    c->waitForPendingWrites();
    EXPECT_FALSE(c->titleField().isEditing);
    EXPECT_TRUE(QFile::exists(projectPath("Renamed.zel")));
    EXPECT_FALSE(QFile::exists(projectPath("edit-Take 1.zel")));
}

// persistProject returns its outcome directly, so no wait is needed before the checks. Without a
// location it needs the projects folder and fails; with one it succeeds although the folder is
// still unavailable, and that location becomes the project's file.
TEST_F(ProjectDocumentControllerTest, ExplicitSaveReportsItsResult)
{
    projectsAvailable = false;
    auto c = controller();
    EXPECT_FALSE(c->persistProject(true));
    const QUrl chosen = QUrl::fromLocalFile(dir.filePath("Chosen.zel"));
    EXPECT_TRUE(c->persistProject(true, chosen));
    EXPECT_EQ(c->exportMessage(), QStringLiteral("Project saved: Chosen.zel"));
    EXPECT_EQ(c->projectFileURL(), chosen);
    EXPECT_TRUE(c->saveStatus().saved);
}

} // namespace
} // namespace frambolt
