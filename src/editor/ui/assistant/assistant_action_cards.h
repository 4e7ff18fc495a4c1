#pragma once

// The cards at the foot of the assistant transcript: the loading card while an edit's
// payload is being written, and the proposal card with Review, Dismiss and Confirm Action.
//
// Thread contract: main thread only.

#include "editor/model/assistant/project_chat_progress.h"
#include "editor/model/assistant/project_chat_proposal.h"

#include <QDateTime>
#include <QWidget>

class QLabel;

namespace frambolt {

class AssistantConversation;

// Shown while the payload streams in; updated in place as the progress moves.
class AssistantProposalLoadingCard : public QWidget {
public:
    explicit AssistantProposalLoadingCard(QWidget* parent = nullptr);
    void setProgress(const ProjectChatProgressSnapshot& progress, const QDateTime& now);

private:
    QLabel* m_phase = nullptr;
    QLabel* m_elapsed = nullptr;
    QLabel* m_tokens = nullptr;
};

QWidget* assistantProposalCard(const ProjectChatProposal& proposal,
                               AssistantConversation& conversation);

} // namespace frambolt
