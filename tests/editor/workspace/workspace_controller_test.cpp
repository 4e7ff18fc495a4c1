// The workspace controller over the commit-port fixture: the sidebar's resize drag measures
// from where it began and stays within its limits, the optimisation sheet stays while its run
// goes on, Escape closes the media preview before it deselects, and the editor's own inputs
// hold the keyboard while focused. No command is an undo step or a save.

#include "editor/workspace/workspace_controller.h"

#include "editor/canvas/canvas_controller.h"
#include "editor/support/commit_port_fixture.h"
#include "editor/timeline/timeline_controller.h"
#include "support/temp_home.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace frambolt::test {
namespace {

class WorkspaceControllerTest : public TempHomeTest {
protected:
    QSettings settings{home.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    EditorSession session =
        CommitPortFixture::testSession(home.filePath(QStringLiteral("take.mov")), 10);
    CommitPortFixture port{session, settings, home.filePath(QStringLiteral("Projects"))};
    TimelineController timeline{port, port.writers().timelineViewport(), {}};
    CanvasController canvas{port, port.writers().tools()};
    WorkspaceController workspace{port, port.writers().panels(), port.writers().chrome(),
                                  timeline.view(), canvas};
};

TEST_F(WorkspaceControllerTest, SidebarResizeMeasuresFromItsStartWithinTheLimits)
{
    workspace.setRightSidebarWidth(420);
    workspace.resizeRightSidebar(-50); // no drag running: nothing happens
    EXPECT_EQ(workspace.state().rightSidebarWidth, 420);

    workspace.setResizingRightSidebar(true);
    const struct {
        double travel;
        double width;
    } steps[] = {
        {-60, 480}, {-500, kMaximumRightSidebarWidth}, {500, kMinimumRightSidebarWidth}, {0, 420}};
    for (const auto& step : steps) {
        workspace.resizeRightSidebar(step.travel);
        EXPECT_EQ(workspace.state().rightSidebarWidth, step.width) << step.travel;
    }
    workspace.setResizingRightSidebar(false);
    EXPECT_FALSE(workspace.state().isResizingRightSidebar);
    EXPECT_EQ(port.saves, 0);
    EXPECT_EQ(port.scopeDepth(), 0);
}

TEST_F(WorkspaceControllerTest, TheOptimisationSheetStaysWhileItsRunGoesOn)
{
    workspace.setMediaGalleryOptimizationShown(true);
    workspace.setOptimizingMedia(true);
    workspace.dismissMediaGalleryOptimization();
    EXPECT_TRUE(workspace.state().hasMediaGalleryOptimizationItem);
    workspace.setOptimizingMedia(false);
    workspace.dismissMediaGalleryOptimization();
    EXPECT_FALSE(workspace.state().hasMediaGalleryOptimizationItem);
}

TEST_F(WorkspaceControllerTest, EscapeClosesTheMediaPreviewBeforeItDeselects)
{
    port.arrangedState().selection.selectedScreenClipID = QUuid::createUuid();
    workspace.setMediaGalleryPreviewShown(true);
    workspace.handleEscape();
    EXPECT_FALSE(workspace.state().hasMediaGalleryPreviewItem);
    EXPECT_TRUE(port.state().selection.selectedScreenClipID);
    workspace.handleEscape();
    EXPECT_FALSE(port.state().selection.selectedScreenClipID);
}

TEST_F(WorkspaceControllerTest, TheEditorsOwnInputsHoldTheKeyboardWhileFocused)
{
    using Field = WorkspaceFocus::CodeModeField;
    for (const Field field : {Field::editor, Field::searchField, Field::replaceField}) {
        workspace.focus().setCodeModeFieldFocused(field, true);
        EXPECT_TRUE(workspace.focus().isEditorTextInputFocused());
        workspace.focus().setCodeModeFieldFocused(field, false);
        EXPECT_FALSE(workspace.focus().isEditorTextInputFocused());
    }
    port.arrangedState().selection.isAnnotationTextFieldFocused = true;
    EXPECT_TRUE(workspace.focus().isEditorTextInputFocused());
    EXPECT_FALSE(workspace.focus().isSidebarTextInputFocused());
    EXPECT_EQ(port.stateChanges, 3 * 2); // each focus change is announced
}

} // namespace
} // namespace frambolt::test
