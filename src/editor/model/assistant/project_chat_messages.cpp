/*
 * Rebuilds the editor's message list from a stored transcript. projectChatMessages walks the
 * stored messages in order and passes each stored summary to fromStored, which copies the figures
 * and derives the steps and the transport through helpers of the stored type.
 */
#include "editor/model/assistant/project_chat_messages.h"

namespace frambolt {

ProjectChatMessageSummary
ProjectChatMessageSummary::fromStored(const ZelProjectChatMessageSummary& stored)
{
    ProjectChatMessageSummary summary;
    summary.headline = stored.headline;
    // The separate title list that storedSummary also writes has no field here, so the steps
    // returned by resolvedSteps are all the editor gets.
    summary.steps = resolvedSteps(stored);
    summary.elapsedSeconds = stored.elapsedSeconds;
    summary.approximateInputTextTokenCount = stored.approximateInputTextTokenCount;
    summary.approximateOutputTokenCount = stored.approximateOutputTokenCount;
    summary.totalTokensUsed = stored.totalTokensUsed;
    summary.includesPreviewFrame = stored.includesPreviewFrame;
    summary.transport = recognisedTransport(stored);
    summary.rawOutputCharacterCount = stored.rawOutputCharacterCount;
    summary.proposedProjectJSONCharacterCount = stored.proposedProjectJSONCharacterCount;
    return summary;
}

std::vector<ProjectChatMessage>
projectChatMessages(const std::optional<ZelProjectChatTranscript>& transcript)
{
    std::vector<ProjectChatMessage> messages;
    if (!transcript)
        return messages;
    for (const ZelProjectChatMessage& stored : transcript->messages) {
        ProjectChatMessage message;
        message.id = QUuid::createUuid();
        // A role other than assistant is shown as the user's.
        message.author = stored.role == ZelProjectChatRole::assistant ? ProjectChatAuthor::assistant
                                                                      : ProjectChatAuthor::user;
        message.text = stored.text;
        message.timestamp = stored.timestamp;
        // Left unset without a stored summary, so that "no figures" stays distinct from figures of
        // zero.
        if (stored.summary)
            message.summary = ProjectChatMessageSummary::fromStored(*stored.summary);
        messages.push_back(std::move(message));
    }
    return messages;
}

} // namespace frambolt
