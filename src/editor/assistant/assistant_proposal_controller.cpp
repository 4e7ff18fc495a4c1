#include "editor/assistant/assistant_proposal_controller.h"

#include "editor/model/assistant/direct_caption_replacement.h"
#include "editor/model/assistant/operation_application.h"
#include "editor/assistant/project_chat_editor_reading_source.h"
#include "editor/editor_commit_port.h"
#include "editor/model/document/project_snapshot.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"

namespace frambolt {

AssistantProposalController::AssistantProposalController(EditorCommitPort& editor,
                                                         MediaLibraryURLs library)
    : m_editor(editor), m_library(std::move(library))
{
}

ProjectChatProposalBase AssistantProposalController::proposalBase()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ProjectChatProposalBase base;
    base.project = m_editor.currentProjectSnapshot(true);
    base.expectedSourceURL = m_editor.state().currentProjectSourceURL;
    base.expectedMediaType = m_editor.state().currentProjectMediaType;
    if (m_library)
        base.mediaLibraryURLs = m_library();
    return base;
}

ProjectChatProposal
AssistantProposalController::proposalFromOperations(const QString& summary,
                                                    const QString& operationsJSON)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return makeProjectChatProposalFromOperations(summary, operationsJSON, proposalBase());
}

ProjectChatProposal AssistantProposalController::proposalFromProject(const QString& summary,
                                                                     const QString& projectJSON)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return makeProjectChatProposalFromProject(summary, projectJSON, proposalBase());
}

ProjectChatProposal AssistantProposalController::restoredProposal(const QString& summary,
                                                                  const QString& projectJSON)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return makeProjectChatRestoredPendingProposal(summary, projectJSON, proposalBase());
}

std::optional<ProjectChatProposal>
AssistantProposalController::directCaptionReplacement(const QString& replacementText)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ProjectChatProposalBase base = proposalBase();
    const ProjectChatEditorReading reading = readProjectChatEditor(m_editor, base.project, {}, {});
    const auto operation = directCaptionReplacementOperation(reading, replacementText);
    if (!operation)
        return std::nullopt;
    if (!applyingProjectChatOperations({QStringLiteral("operations"), {*operation}}, base.project))
        return std::nullopt;
    return makeProjectChatProposalFromOperations(directCaptionReplacementSummary(replacementText),
                                                 directCaptionReplacementOperationsText(*operation),
                                                 base);
}

std::expected<void, QString>
AssistantProposalController::confirm(const ProjectChatProposal& proposal)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ProjectChatProposalBase current = proposalBase();
    auto project = projectChatProjectForConfirm(proposal, current);
    if (!project)
        return std::unexpected(project.error());

    TimelineEditingContext& context = m_editor.timelineContext();
    const std::optional<QUuid> owner = context.ownerScreenClipID();
    TimelineProject timeline = project->timeline.value_or(m_editor.state().editorTimeline);
    // The document's own look is the look of the segment on show: it goes onto that segment,
    // and the segment's look in the proposal becomes the working look.
    if (project->editorState != current.project.editorState)
        timeline = timelinePersistingActiveEditorState(timeline, owner, project->editorState,
                                                       project->editorState.canvasRatioRawValue);
    std::optional<ZelEditorState> shownLook;
    if (owner) {
        for (const auto& track : timeline.tracks) {
            for (const auto& clip : track.clips) {
                if (clip.id == *owner && clip.editorState)
                    shownLook = *clip.editorState;
            }
            if (shownLook)
                break;
        }
    }

    EditorChangeScope scope(m_editor);
    // The working look first, so the one save of the commit writes the proposed look and the
    // undo step holds the timeline as it was, with its look.
    if (shownLook && *shownLook != context.currentEditorState() &&
        context.services().applyEditorState)
        context.services().applyEditorState(*shownLook, false, false, owner);
    m_editor.commitTimeline(std::move(timeline));
    return {};
}

} // namespace frambolt
