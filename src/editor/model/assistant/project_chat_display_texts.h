#pragma once

// The small texts of the assistant pane: compact token counts, the token and cost lines, the
// footnotes of a running and a finished reply, relative message times, phase titles, the
// queue and access texts, and the step list a running edit request shows.
//
// Thread contract: pure functions of their arguments (times are passed in).

#include "editor/model/assistant/project_chat_progress.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace frambolt {

inline constexpr int kProjectChatMaximumQueuedRequests = 3;

// "999", "1k", "1.5k", "12.3k".
QString projectChatCompactCount(std::int64_t count);
// "Approx tokens: 12.3k input + image • 3 output".
QString projectChatApproximateTokenSummary(std::int64_t input, std::int64_t output,
                                           bool includesPreviewFrame);
QString projectChatApproximateTokenSummary(const ProjectChatProgressSnapshot& snapshot);
// "2.5k total tokens", "~2 streamed tokens", "update draft ~1k tokens" or none.
std::optional<QString>
projectChatReliableTokenCostSummary(std::optional<std::int64_t> total,
                                    std::int64_t rawOutputCharacters,
                                    std::optional<std::int64_t> draftCharacters);
// Route, preview frame and cost joined by " • "; none when there is nothing to say.
std::optional<QString> projectChatProgressFootnote(const ProjectChatProgressSnapshot& snapshot);
std::optional<QString> projectChatCompletionFootnote(const ProjectChatMessageSummary& summary);
// "now", "5m ago", "1h ago", "2d ago".
QString projectChatRelativeTimestampText(const QDateTime& timestamp, const QDateTime& now);
QString projectChatProgressPhaseTitle(const ProjectChatProgressSnapshot& snapshot);
// The working row's text before an assistant message receives the answer.
QString projectChatPendingStatusText(const std::optional<ProjectChatProgressSnapshot>& snapshot);
// The token figure under an assistant message ("42 tokens"), none for an empty message.
std::optional<QString>
projectChatMessageTokenText(const QString& text,
                            const std::optional<ProjectChatMessageSummary>& summary);
// "Queued 1 of 3 follow-up prompt", "Queued 2 of 3 follow-up prompts".
QString projectChatQueueStatusText(int queued);

// What the access card explains, as the app model stands.
struct ProjectChatAccessFacts {
    bool needsLocalKeyFallback = false;
    bool canUseBackend = false; // signed in, configured, allowed
    bool tokenLimitReached = false;
    bool hasAuthenticatedSession = false;
    bool hasKey = false;
    QString usageDisplay;
    // The build has the backend's functions (a cloud project): without them no sign-in makes
    // the backend usable, so the card asks for a key instead of telling of an outage.
    bool backendConfigured = true;

    bool backendUsable() const { return canUseBackend && !tokenLimitReached; }
};
bool projectChatShowsAccessCard(const ProjectChatAccessFacts& facts);
QString projectChatAccessCardMessage(const ProjectChatAccessFacts& facts);

// One line of the step list of a running request.
struct ProjectChatProgressStepItem {
    QString id;
    QString title;
    std::optional<QString> detail;
    bool isSecondary = false;
    bool isCompleted = false;
    bool isCurrent = false;

    bool operator==(const ProjectChatProgressStepItem&) const = default;
};
int projectChatCurrentPlanProgressSecondaryIndex(const ProjectChatProgressSnapshot& snapshot,
                                                 const QDateTime& now);
std::vector<ProjectChatProgressStepItem>
projectChatPlanProgressStepItems(const ProjectChatProgressSnapshot& snapshot, const QDateTime& now);
// The steps shown while streaming: the done and current main steps and the current sub-step;
// a chat reply shows none after its first phase.
std::vector<ProjectChatProgressStepItem>
projectChatStreamingVisibleStepItems(const ProjectChatProgressSnapshot& snapshot,
                                     const QDateTime& now);
// Whether the update draft replaces the step list.
bool projectChatShowsLiveDraft(const ProjectChatProgressSnapshot& snapshot);

} // namespace frambolt
