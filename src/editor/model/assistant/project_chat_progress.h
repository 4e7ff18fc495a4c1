#pragma once

// The progress of a running assistant request and the summary of a finished reply: the
// snapshot the pane shows while an answer streams in, the throttle that decides which stream
// reports are worth drawing, the heartbeat's phase rule for a silent stream, and the reply
// summaries with their steps and token figures.
//
// Thread contract: value types and pure functions of their arguments (times are passed in).

#include "cloud/assistant/project_chat_types.h"
#include "editor/model/assistant/project_chat_messages.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace frambolt {

struct ProjectChatProposal;

struct ProjectChatProgressSnapshot {
    OpenAIProjectChatProgressPhase phase = OpenAIProjectChatProgressPhase::preparingContext;
    bool expectedProjectUpdate = false;
    std::int64_t approximateInputTextTokenCount = 0;
    bool includesPreviewFrame = false;
    std::int64_t rawOutputCharacterCount = 0;
    std::optional<QString> proposedProjectJSONPreview;
    std::optional<std::int64_t> proposedProjectJSONCharacterCount;
    std::optional<OpenAIProjectChatTransport> transport;
    QDateTime startedAt;

    bool operator==(const ProjectChatProgressSnapshot&) const = default;
};

// The stored and the client's names of the same two routes.
ZelProjectChatTransport storedTransport(OpenAIProjectChatTransport transport);
OpenAIProjectChatTransport clientTransport(ZelProjectChatTransport transport);

// The summary as the project file stores it: step titles and steps both written.
ZelProjectChatMessageSummary storedSummary(const ProjectChatMessageSummary& summary);

// The output-token estimate of a character count: a quarter, rounded up; 0 for none.
std::int64_t projectChatOutputTokenEstimate(std::int64_t characters);

// Whether the reply carries operations or a project that is not blank.
bool projectChatReplyHasProposalPayload(const OpenAIProjectChatReply& reply);

// The eight steps of an edit answer (the first a main step), none for a conversation.
std::vector<ZelProjectChatMessageSummaryStep>
projectChatCompletionSteps(bool expectedProjectUpdate, bool usedSurgicalOperations);

// The reply's reported total when above 0, else an estimate from the snapshot and the reply;
// none below 1.
std::optional<std::int64_t>
projectChatResolvedTotalTokenCount(const std::optional<ProjectChatProgressSnapshot>& progress,
                                   const OpenAIProjectChatReply& reply);

ProjectChatMessageSummary projectChatCompletionSummary(const ProjectChatProgressSnapshot& progress,
                                                       const OpenAIProjectChatReply& reply,
                                                       const QDateTime& now);

// The summary of a confirmed proposal, carrying the figures of the reply that proposed it.
ProjectChatMessageSummary
projectChatAppliedSummary(const std::optional<ProjectChatMessageSummary>& previous,
                          const QString& proposedProjectJSON);

// The snapshot after a stream report; `current` is the snapshot before it.
ProjectChatProgressSnapshot
projectChatSnapshotApplying(const std::optional<ProjectChatProgressSnapshot>& current,
                            const OpenAIProjectChatStreamUpdate& update, bool expectedProjectUpdate,
                            const QDateTime& now);

// Whether a stream report changes enough to be drawn: a new phase, route or draft presence
// always; growth by size and by the time since the last drawn report otherwise.
// `sinceLastRenderSeconds` is none when nothing was drawn yet.
bool projectChatShouldRenderStreamUpdate(const std::optional<ProjectChatProgressSnapshot>& current,
                                         const OpenAIProjectChatStreamUpdate& update,
                                         std::optional<double> sinceLastRenderSeconds);

// The phase a heartbeat tick moves a silent request to, or none for no change.
std::optional<OpenAIProjectChatProgressPhase>
projectChatHeartbeatPhase(const ProjectChatProgressSnapshot& snapshot, bool expectsProjectUpdate,
                          const QDateTime& now);

} // namespace frambolt
