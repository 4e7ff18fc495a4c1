#pragma once

// The cards at the foot of the assistant transcript: the loading card while an edit's
// payload is being written, and the proposal card with Review, Dismiss and Confirm Action.
//
// Thread contract: main thread only.

#include "editor/assistant/project_chat_progress.h"
#include "editor/assistant/project_chat_proposal.h"

#include <QDateTime>
#include <QWidget>

namespace frambolt {

class AssistantConversation;

QWidget* assistantProposalLoadingCard(const ProjectChatProgressSnapshot& progress,
                                      const QDateTime& now);
QWidget* assistantProposalCard(const ProjectChatProposal& proposal,
                               AssistantConversation& conversation);

} // namespace frambolt
