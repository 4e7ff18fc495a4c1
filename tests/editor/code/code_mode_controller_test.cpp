// The code-mode controller over the commit-port fixture: the text reaches the project only
// through Apply, and a text that is no valid project of this editor changes nothing.

#include "editor/code/code_mode_controller.h"

#include "editor/support/commit_port_fixture.h"
#include "editor/support/panels_stand_in.h"
#include "editor/versions/versions_controller.h"
#include "project/zel_project_service.h"
#include "support/temp_home.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt::test {
namespace {

class CodeModeControllerTest : public TempHomeTest {
protected:
    // Members are built in declaration order, each from those above it, and this body runs last.
    // The projects folder is therefore still missing on disk while the port and the controllers
    // are constructed.
    CodeModeControllerTest() { QDir().mkpath(projectsDir); }

    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    QString projectsDir = home.filePath(QStringLiteral("Projects"));
    EditorSession session =
        CommitPortFixture::testSession(home.filePath(QStringLiteral("take.mov")), 10);
    CommitPortFixture port{session, settings, projectsDir};
    PanelsStandIn panels{port};
    VersionsController versions{port, port.writers().versions(), panels, {}};
    CodeModeController codeMode{port, port.writers().codeMode(), versions};
};

TEST_F(CodeModeControllerTest, EditsOfTheTextStayOutOfTheProjectAndAnInvalidApplyChangesNothing)
{
    codeMode.refreshCodeModeDraftFromProject();
    EXPECT_EQ(port.state().codeMode.codeModeStatusMessage, "Loaded");
    const int revision = port.state().codeMode.codeModeEditorRevision;
    EXPECT_GT(revision, 0);

    // The JSON stops after a colon, so it can't be parsed. Setting it still counts as an edit and
    // raises the revision by exactly one.
    codeMode.setCodeModeDraft(QStringLiteral("{ \"version\": "));
    EXPECT_EQ(port.state().codeMode.codeModeEditorRevision, revision + 1);
    codeMode.applyCodeModeDraft();
    EXPECT_TRUE(port.state().codeMode.codeModeStatusIsError);
    EXPECT_TRUE(port.replacedProjects.empty());
    EXPECT_EQ(port.saves, 0);
    // The failed apply must leave no scope open behind it, besides replacing and saving nothing.
    EXPECT_EQ(port.scopeDepth(), 0);
}

TEST_F(CodeModeControllerTest, TheObserversReachTheControllersOwnReactions)
{
    ASSERT_TRUE(port.observerHooks().refreshCodeModeDraftFromProject);
    ASSERT_TRUE(port.observerHooks().persistProjectPublishState);
    // The draft gets a text that no project would produce, so its disappearance proves that the
    // hook reloaded the draft. The two assertions above matter because calling an empty
    // std::function throws.
    codeMode.setCodeModeDraft(QStringLiteral("stale"));
    port.observerHooks().persistProjectPublishState(); // the window is closed: the text follows
    EXPECT_NE(codeMode.codeModeEditorStore().text, "stale");
    EXPECT_EQ(port.saves, 1);
}

} // namespace
} // namespace frambolt::test
