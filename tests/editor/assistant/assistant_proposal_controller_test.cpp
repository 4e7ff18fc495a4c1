// Confirming a proposal on a real editor: one timeline commit with its undo step and save,
// earlier and later edits kept, the conversation untouched.

#include "editor/support/one_segment_editor_fixture.h"

#include "editor/assistant/assistant_proposal_controller.h"
#include "editor/model/assistant/project_chat_context_records.h"
#include "editor/assistant/project_chat_editor_reading_source.h"
#include "project/zel_project_service.h"

#include <QCoreApplication>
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
        // The look applied on open settles on the next turn of the event loop; edits after
        // it are the user's.
        QCoreApplication::processEvents();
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
    const ZelEditorState opened = editor->currentProjectSnapshot(false).editorState;
    editor->commitLook([](EditorLookEdit& edit) { edit.look().paddingAmount = 5; });
    // The first edit after the segment became the look's owner is an undo step.
    ASSERT_EQ(editor->undoHistory().undoEntries().size(), 1u);
    const ProjectChatProposal proposal = controller.proposalFromOperations(
        QStringLiteral("Zoom"),
        QStringLiteral(
            R"({"type": "replace_clip_editor_state", "clipID": "%1", "editorState": {"mediaZoomPercent": 180}})")
            .arg(segmentID()));
    ASSERT_TRUE(proposal.isApplicable()) << proposal.validationMessage->toStdString();
    // Nothing changes before Confirm.
    EXPECT_EQ(savedSegmentLook().mediaZoomPercent, 100);

    // An edit made after the request.
    editor->commitLook([](EditorLookEdit& edit) { edit.look().cornerRadius = 17; });
    ASSERT_NE(opened.cornerRadius, 17);
    const ZelProjectFile before = saved();
    const std::size_t steps = editor->undoHistory().undoEntries().size();
    ASSERT_GE(steps, 1u);
    const auto persisted = editor->document().latestPersistedProjectSnapshot();

    ASSERT_TRUE(controller.confirm(proposal));
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), steps + 1);
    const ZelEditorState look = savedSegmentLook();
    // Saved: the persisted snapshot is the confirmed project.
    EXPECT_NE(editor->document().latestPersistedProjectSnapshot(), persisted);
    EXPECT_EQ(editor->document().latestPersistedProjectSnapshot()->editorState.mediaZoomPercent,
              180);
    EXPECT_EQ(look.mediaZoomPercent, 180);
    EXPECT_EQ(look.cornerRadius, 17);
    EXPECT_EQ(look.paddingAmount, 5);
    EXPECT_EQ(editor->currentProjectSnapshot(false).editorState.mediaZoomPercent, 180);
    EXPECT_EQ(saved().projectChat, before.projectChat);

    // Undo restores the project as it was before Confirm, file and working look alike.
    editor->undo();
    EXPECT_EQ(projectChatContentHash(saved()), projectChatContentHash(before));
    EXPECT_EQ(editor->currentProjectSnapshot(false).editorState,
              before.timeline->tracks[0].clips[0].editorState.value());
    EXPECT_EQ(editor->undoHistory().undoEntries().size(), steps);
    editor->redo();
    EXPECT_EQ(savedSegmentLook().mediaZoomPercent, 180);
    EXPECT_EQ(editor->currentProjectSnapshot(false).editorState.mediaZoomPercent, 180);

    // The look steps from before Confirm are still there and undo back to the opened look.
    editor->undo();
    for (std::size_t i = 0; i < steps; ++i)
        editor->undo();
    const ZelEditorState undone = editor->currentProjectSnapshot(false).editorState;
    EXPECT_EQ(undone.cornerRadius, opened.cornerRadius);
    EXPECT_EQ(undone.paddingAmount, opened.paddingAmount);
    EXPECT_EQ(undone.mediaZoomPercent, 100);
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

TEST_F(AssistantProposalControllerTest, TheReadingOfTheEditorDescribesTheOpenProject)
{
    editor->commitLook([](EditorLookEdit& edit) { edit.look().cornerRadius = 21; });
    const ZelProjectFile snapshot = editor->currentProjectSnapshot(true);
    const ProjectChatEditorReading reading =
        readProjectChatEditor(*editor, snapshot, {}, QString());
    EXPECT_EQ(reading.projectFilePath, path);
    EXPECT_EQ(reading.sourceURL.fileName(), QStringLiteral("take.mov"));
    // The segment on show is read with the working look.
    const TimelineClip& segment = reading.timeline.tracks[0].clips[0];
    EXPECT_EQ(reading.editorState(segment).cornerRadius, 21);
    const auto record = projectChatFocusedEditContext(reading, QStringLiteral("zoom in"), snapshot);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->primaryTargetClipID, segment.id);
    EXPECT_EQ(record->focusClips[0].editorState->cornerRadius, 21);
}

} // namespace
} // namespace frambolt
