#pragma once

// How a prompt to the assistant is routed, decided without any model call: keyword
// heuristics over the lower-cased text, the folding of a short follow-up ("try again") into
// the earlier edit request it continues, the text the model receives, and the recent-history
// text of the context summaries.
//
// Matching is by substring, not by word: "address" contains the verb "add".
//
// Thread contract: pure functions, callable from any thread.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace frambolt {

// One message of the conversation as routing reads it, oldest first in a list.
struct ProjectChatRoutingTurn {
    bool isUser = true;
    QString text;
};

enum class ProjectChatRequestMode { conversationContext, fullProjectJSON, focusedOperations };
QString requestModeCaseName(ProjectChatRequestMode mode);

// Lower-cased, trimmed, runs of white space as one blank.
QString projectChatNormalizedMessageForComparison(const QString& text);

bool projectChatLikelyRequestsProjectUpdate(const QString& text);
bool projectChatLikelyTargetsCaptions(const QString& text);
bool projectChatLikelyTargetsUserVisibleText(const QString& text);
bool projectChatLikelyTargetsCaptionSegments(const QString& text);
bool projectChatLikelyTargetsTimelineWideTransitions(const QString& text);
bool projectChatLikelyNeedsFullProjectRewrite(const QString& text);
// A short follow-up: normalised and stripped of outer punctuation, at most 140 characters,
// one of the continuation replies or holding a continuation phrase.
bool projectChatLikelyContinuesPriorRequest(const QString& text);

// The user prompts before the current one, newest first (the newest copy of the current
// prompt skipped once), at most `maxMessages`.
QStringList
projectChatRecentUserMessagesBeforeCurrent(const std::vector<ProjectChatRoutingTurn>& turns,
                                           const QString& current, int maxMessages);

// "Recent chat history (oldest to newest):" and one line per message, or
// "Recent chat history: none".
QString projectChatRecentHistorySummary(const std::vector<ProjectChatRoutingTurn>& turns,
                                        const std::optional<QString>& excludingCurrent,
                                        int maxMessages);

// The text the request is routed on: a follow-up becomes the earlier edit request,
// "\n\nFollow-up:\n" and the follow-up.
QString projectChatRoutingMessage(const std::vector<ProjectChatRoutingTurn>& turns,
                                  const QString& prompt);
// The user message the model receives.
QString projectChatModelUserMessage(const QString& currentUserMessage,
                                    const QString& routingMessage);

} // namespace frambolt
