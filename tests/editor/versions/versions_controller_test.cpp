// The versions controller over the commit-port fixture: each command runs in one change scope,
// and a version under review is never saved over, copied or versioned again.

#include "editor/versions/versions_controller.h"

#include "editor/document/project_document_controller.h"
#include "editor/support/commit_port_fixture.h"
#include "editor/support/panels_stand_in.h"
#include "support/event_loop_waits.h"
#include "support/silent_file_manager.h"
#include "support/temp_home.h"

#include <QDir>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace frambolt::test {
namespace {

class VersionsControllerTest : public TempHomeTest {
protected:
    VersionsControllerTest() { QDir().mkpath(projectsDir); }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    QString projectsDir = home.filePath(QStringLiteral("Projects"));
    EditorSession session =
        CommitPortFixture::testSession(home.filePath(QStringLiteral("take.mov")), 10);
};

TEST_F(VersionsControllerTest, EachCommandIsOneChangeScopeAndAnnouncesItsChange)
{
    CommitPortFixture port(session, settings, projectsDir);
    PanelsStandIn panels(port);
    VersionsController versions(port, port.writers().versions(), panels, {});
    versions.selectProjectVersionAspectRatioGroup(QStringLiteral("ratio-16x9"));
    EXPECT_EQ(port.state().versions.selectedProjectVersionAspectRatioGroupID, "ratio-16x9");
    EXPECT_EQ(port.flushes, 1);
    EXPECT_EQ(port.scopeDepth(), 0);
    EXPECT_GE(port.stateChanges, 1);
    // The observers reach the history through the hooks the controller filled.
    EXPECT_TRUE(port.observerHooks().refreshProjectVersionEntries);
    EXPECT_TRUE(port.observerHooks().discardProjectVersionPreviewIfNeeded);
}

TEST_F(VersionsControllerTest, AVersionUnderReviewIsNeitherSavedNorVersionedNorCopied)
{
    CommitPortFixture port(session, settings, projectsDir);
    // The test stands in for the workspace, whose panel the controller opens.
    PanelsStandIn panels(port);
    VersionsController versions(port, port.writers().versions(), panels, {});
    port.arrangedState().versions.isPreviewingProjectVersion = true;

    versions.saveProjectVersionFromPanel();
    EXPECT_EQ(port.state().versions.versionsStatusMessage,
              "Return to current or restore the loaded version before saving a new version.");
    versions.saveProject();
    EXPECT_EQ(port.state().versions.versionsStatusMessage,
              "Restore the loaded version before saving it.");
    versions.duplicateProjectFromMenu();
    EXPECT_EQ(port.state().exportMessage,
              "Restore the loaded version or return to the current project before duplicating.");
    versions.saveProjectToVersionHistoryFromMenu();
    EXPECT_EQ(port.state().versions.versionsStatusMessage,
              "Restore the loaded version or return to the current project before saving a new "
              "version.");
    EXPECT_TRUE(port.state().panels.isProjectVersionsEnabled);
    EXPECT_FALSE(port.document().projectFileURL());
    EXPECT_EQ(port.saves, 0);
    EXPECT_TRUE(QDir(projectsDir).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(VersionsControllerTest, ApplyingAnotherProjectListsItsHistoryAfreshWithoutSavingUnlessAsked)
{
    CommitPortFixture port(session, settings, projectsDir);
    PanelsStandIn panels(port);
    VersionsController versions(port, port.writers().versions(), panels, {});
    port.arrangedState().versions.projectVersionEntries.push_back(ProjectVersionEntry{});
    port.arrangedState().versions.versionDirtySince = QDateTime::currentDateTimeUtc();

    ZelProjectFile other = port.currentProjectSnapshot(true);
    other.projectID = QUuid::createUuid();
    ASSERT_TRUE(versions.applyLoadedProjectSnapshot(other, false));
    ASSERT_EQ(port.replacedProjects.size(), 1u);
    EXPECT_EQ(port.state().currentProjectID, other.projectID);
    EXPECT_TRUE(port.state().versions.projectVersionEntries.empty());
    EXPECT_FALSE(port.state().versions.versionDirtySince);
    EXPECT_EQ(port.saves, 0);
}

TEST_F(VersionsControllerTest, TheAnnotationCountCountsEachAnnotationOnceAcrossLiveAndStoredLooks)
{
    CommitPortFixture port(session, settings, projectsDir);
    PanelsStandIn panels(port);
    VersionsController versions(port, port.writers().versions(), panels, {});
    EditorViewState& state = port.arrangedState();
    EditorAnnotation live;
    live.id = QUuid::createUuid();
    state.annotations.push_back(live);
    TimelineTrack screen{QUuid::createUuid(), TimelineTrackKind::screen, {}};
    for (int i = 0; i < 2; ++i) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.duration = 2;
        ZelEditorState look;
        ZelAnnotation stored;
        stored.id = i == 0 ? live.id : QUuid::createUuid(); // the live one stored once more
        look.annotations.push_back(stored);
        clip.editorState = look;
        screen.clips.push_back(clip);
    }
    state.editorTimeline.tracks.push_back(screen);
    EXPECT_EQ(versions.currentVersionAnnotationCount(), 2);
}

// The versions folder's reveal with a file manager that takes the request on a real private
// session bus and never answers it: the command returns while the answer is pending, and the
// status says the folder could not be shown, in a change of its own, once the requests have
// timed out. Its own suite: the bus must be there before anything in the process connects.
class VersionsRevealTest : public VersionsControllerTest {
protected:
    static void SetUpTestSuite() { bus = std::make_unique<SilentFileManagerBus>(); }
    static void TearDownTestSuite() { bus.reset(); }

    static inline std::unique_ptr<SilentFileManagerBus> bus;
};

TEST_F(VersionsRevealTest, TheFolderIsRevealedWithoutWaitingForTheFileManager)
{
    ASSERT_TRUE(bus->isRunning()) << bus->error().toStdString();
    // No folder handler on this desktop either, so nothing can show the folder.
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
        qputenv(name, home.filePath(QStringLiteral("no-desktop")).toUtf8());
    CommitPortFixture port(session, settings, projectsDir);
    PanelsStandIn panels(port);
    VersionsController versions(port, port.writers().versions(), panels, {});
    const QString failed =
        QStringLiteral("Open in file manager failed: no file manager could show the folder.");

    versions.openProjectVersionsInFileManager();
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    ASSERT_TRUE(waitFor([&] { return ticked; }));
    EXPECT_NE(port.state().versions.versionsStatusMessage, failed);
    EXPECT_TRUE(waitFor([&] { return bus->fileManager().calls().contains("ShowItems"); }));
    const int flushes = port.flushes;

    EXPECT_TRUE(waitFor([&] { return port.state().versions.versionsStatusMessage == failed; }));
    EXPECT_TRUE(port.state().versions.versionsStatusIsError);
    EXPECT_EQ(port.flushes, flushes + 1);
    EXPECT_EQ(port.scopeDepth(), 0);
}

} // namespace
} // namespace frambolt::test
