// Confirming a proposal on a real editor: one timeline commit with its undo step and save,
// earlier and later edits kept, the conversation untouched.

#include "one_segment_editor_fixture.h"

#include "editor/assistant/assistant_proposal_controller.h"
#include "project/zel_project_service.h"

#include <QFile>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class AssistantProposalControllerTest : public test::OneSegmentEditorTest {
protected:
    AssistantProposalControllerTest()
    {
        editor->openProjectFileOnAppear();
        // The segment under the playhead becomes the owner of the look, as when the window opens.
        editor->setPlaybackTime(0, true);
        path = editor->document().projectFileURL().value().toLocalFile();
    }

    ZelProjectFile saved()
    {
        editor->waitForPendingWrites();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return ZelProjectService().decodeProject(file.readAll()).value_or(ZelProjectFile{});
    }
    ZelEditorState savedSegmentLook()
    {
        const ZelProjectFile project = saved();
        return project.timeline->tracks[0].clips[0].editorState.value_or(project.editorState);
    }
    QString segmentID() const
    {
        return uuidString(editor->state().editorTimeline.tracks[0].clips[0].id);
    }

    AssistantProposalController controller{*editor};
    QString path;
};

TEST_F(AssistantProposalControllerTest, ConfirmIsOneUndoableCommitThatKeepsLaterEdits)
{
    editor->commitLook([](EditorLookEdit& edit) { edit.look().paddingAmount = 5; });
    const ProjectChatProposal proposal = controller.proposalFromOperations(
        QStringLiteral("Zoom"),
        QStringLiteral(
            R"({"type": "replace_clip_editor_state", "clipID": "%1", "editorState": {"mediaZoomPercent": 180}})")
            .arg(segmentID()));
    ASSERT_TRUE(proposal.isApplicable()) << proposal.validationMessage->toStdString();
    // Nothing changes before Confirm.
    EXPECT_EQ(savedSegmentLook().mediaZoomPercent, 100);

    // An edit made after the request.
    const double radiusBefore = savedSegmentLook().cornerRadius;
    editor->commitLook([](EditorLookEdit& edit) { edit.look().cornerRadius = 17; });
    const ZelProjectFile before = saved();
    const std::size_t steps = editor->undoHistory().undoEntries().size();

    ASSERT_TRUE(controller.confirm(proposal));
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), steps + 1);
    const ZelEditorState look = savedSegmentLook();
    EXPECT_EQ(look.mediaZoomPercent, 180);
    EXPECT_EQ(look.cornerRadius, 17);
    EXPECT_EQ(look.paddingAmount, 5);
    EXPECT_EQ(editor->currentProjectSnapshot(false).editorState.mediaZoomPercent, 180);
    EXPECT_EQ(saved().projectChat, before.projectChat);

    editor->undo();
    EXPECT_EQ(projectChatContentHash(saved()), projectChatContentHash(before));
    EXPECT_EQ(editor->currentProjectSnapshot(false).editorState.mediaZoomPercent, 100);
    editor->redo();
    EXPECT_EQ(savedSegmentLook().mediaZoomPercent, 180);
    // The earlier steps are still there.
    editor->undo();
    editor->undo();
    EXPECT_EQ(savedSegmentLook().cornerRadius, radiusBefore);
    EXPECT_EQ(savedSegmentLook().paddingAmount, 5);
}

TEST_F(AssistantProposalControllerTest, AProposalThatNoLongerFitsChangesNothing)
{
    ZelProjectFile other = editor->currentProjectSnapshot(true);
    other.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/another.mov"));
    const ProjectChatProposal foreign = controller.proposalFromProject(
        QStringLiteral("s"), QString::fromUtf8(ZelProjectService().encodedData(other).value()));
    EXPECT_FALSE(foreign.isApplicable());

    ZelProjectFile rounder = editor->currentProjectSnapshot(true);
    rounder.timeline->tracks[0].clips[0].name = QStringLiteral("Renamed by the model");
    const ProjectChatProposal whole = controller.proposalFromProject(
        QStringLiteral("s"), QString::fromUtf8(ZelProjectService().encodedData(rounder).value()));
    ASSERT_TRUE(whole.isApplicable()) << whole.validationMessage->toStdString();
    editor->commitLook([](EditorLookEdit& edit) { edit.look().paddingAmount = 7; });

    const ZelProjectFile before = saved();
    const std::size_t steps = editor->undoHistory().undoEntries().size();
    EXPECT_EQ(controller.confirm(foreign).error(), QString::fromLatin1(kProjectChatNotValidStatus));
    EXPECT_EQ(controller.confirm(whole).error(),
              QString::fromLatin1(kProjectChatProjectChangedMessage));
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), steps);
    EXPECT_EQ(projectChatContentHash(saved()), projectChatContentHash(before));
}

} // namespace
} // namespace frambolt
