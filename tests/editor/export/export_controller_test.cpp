// The export controller over the commit-port fixture: the panel's buttons and the progress
// state, without an editor or an exporter.

#include "editor/export/export_controller.h"

#include "editor/code/code_mode_controller.h"
#include "editor/support/commit_port_fixture.h"
#include "editor/support/panels_stand_in.h"
#include "editor/versions/versions_controller.h"
#include "support/temp_home.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt::test {
namespace {

class ExportControllerTest : public TempHomeTest {
protected:
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    EditorSession session =
        CommitPortFixture::testSession(home.filePath(QStringLiteral("take.mov")), 12);
    CommitPortFixture port{session, settings, home.filePath(QStringLiteral("Projects"))};
    // The test stands in for the workspace, whose options sheet the controller closes.
    PanelsStandIn panels{port};
    VersionsController versions{port, port.writers().versions(), panels, {}};
    CodeModeController codeMode{port, port.writers().codeMode(), versions};
    // No live preview runs here to be silenced.
    struct NoPreview : ExportPreviewIsolation {
        void suspendEditorPreviewForExportIsolation() override {}
        void restoreEditorPreviewAfterExportIsolation() override {}
    } noPreview;
    ExportController exports{port, port.writers().exportProgress(), codeMode, panels, noPreview};
};

TEST_F(ExportControllerTest, StartingClosesThePanelAndRunsTheJobOnlyWhileNoneRuns)
{
    std::vector<bool> started;
    exports.exportHooks().startExport = [&](bool audioOnly) { started.push_back(audioOnly); };
    port.arrangedState().panels.showExportOptions = true;
    exports.startExport(true);
    EXPECT_EQ(started, std::vector<bool>{true});
    EXPECT_FALSE(port.state().panels.showExportOptions);

    exports.setIsExporting(true);
    port.arrangedState().panels.showExportOptions = true;
    exports.startExport(false);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(port.state().panels.showExportOptions);
    EXPECT_EQ(port.scopeDepth(), 0);
}

TEST_F(ExportControllerTest, TheProgressTextAndThePendingExportReadTheEditorState)
{
    exports.setExportProgress(0.456);
    EXPECT_EQ(exports.exportProgressPercentText(), "46%");
    EXPECT_DOUBLE_EQ(exports.pendingExport().timelineDuration, 12);
    // A share link that is not http or https is never opened, and nothing else happens.
    port.arrangedState().panels.showExportOptions = true;
    exports.openFramboltShareLink(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(port.state().panels.showExportOptions);
}

} // namespace
} // namespace frambolt::test
