#include "editor/model/assistant/project_chat_display_texts.h"

#include "cloud/assistant/chat_text.h"

#include <algorithm>

namespace frambolt {

namespace {

using Phase = OpenAIProjectChatProgressPhase;

std::optional<QString> joinedFootnote(std::optional<OpenAIProjectChatTransport> transport,
                                      bool previewFrame, std::optional<QString> cost)
{
    QStringList parts;
    if (transport)
        parts << (*transport == OpenAIProjectChatTransport::framboltAI
                      ? QStringLiteral("Frambolt AI backend")
                      : QStringLiteral("OpenAI key fallback"));
    if (previewFrame)
        parts << QStringLiteral("preview frame attached");
    if (cost)
        parts << *cost;
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" \u2022 "));
}

bool showsActionPlan(const ProjectChatProgressSnapshot& s)
{
    return s.expectedProjectUpdate || s.proposedProjectJSONCharacterCount.has_value() ||
           s.phase == Phase::generatingProjectJSON || s.phase == Phase::finalizingResponse;
}

struct SecondaryStep {
    const char* id;
    const char* title;
    const char* detail;
};

constexpr SecondaryStep kSecondarySteps[] = {
    {"prepare", "Prepare project, playhead, and editor context",
     "Capturing the active layer, inspector state, current playhead position, and edit surface."},
    {"serialize", "Serialize focused context and presets",
     "Packing the relevant project source, editor state, timeline clips, presets, and stored chat "
     "context."},
    {"inspect", "Inspect captions, zooms, and timing",
     "Checking captions, zoom keyframes, transitions, timing, and the current selection."},
    {"media", "Review preview frame and linked media",
     "Looking at the current frame plus linked clips and recent media-library context."},
    {"map", "Plan valid Frambolt project changes",
     "Mapping your request into a surgical update that preserves unrelated state."},
    {"response", "Write response",
     "Drafting the explanation and proposed edit before writing the update payload."},
    {"project-json", "Build action payload",
     "Writing a reviewable `.zel` update payload that validates before you apply it."},
};

} // namespace

QString projectChatCompactCount(std::int64_t count)
{
    if (count < 1000)
        return QString::number(count);
    QString text = QString::asprintf("%.1fk", double(count) / 1000.0);
    return text.replace(QStringLiteral(".0k"), QStringLiteral("k"));
}

QString projectChatApproximateTokenSummary(std::int64_t input, std::int64_t output,
                                           bool includesPreviewFrame)
{
    return QStringLiteral("Approx tokens: ") + projectChatCompactCount(input) +
           (includesPreviewFrame ? QStringLiteral(" input + image") : QStringLiteral(" input")) +
           QStringLiteral(" \u2022 ") + projectChatCompactCount(output) + QStringLiteral(" output");
}

QString projectChatApproximateTokenSummary(const ProjectChatProgressSnapshot& snapshot)
{
    return projectChatApproximateTokenSummary(
        snapshot.approximateInputTextTokenCount,
        projectChatOutputTokenEstimate(snapshot.rawOutputCharacterCount),
        snapshot.includesPreviewFrame);
}

std::optional<QString>
projectChatReliableTokenCostSummary(std::optional<std::int64_t> total,
                                    std::int64_t rawOutputCharacters,
                                    std::optional<std::int64_t> draftCharacters)
{
    if (total && *total >= 1)
        return projectChatCompactCount(*total) + QStringLiteral(" total tokens");
    if (rawOutputCharacters >= 1)
        return QStringLiteral("~") +
               projectChatCompactCount(projectChatOutputTokenEstimate(rawOutputCharacters)) +
               QStringLiteral(" streamed tokens");
    if (draftCharacters && *draftCharacters >= 1)
        return QStringLiteral("update draft ~") +
               projectChatCompactCount(projectChatOutputTokenEstimate(*draftCharacters)) +
               QStringLiteral(" tokens");
    return std::nullopt;
}

std::optional<QString> projectChatProgressFootnote(const ProjectChatProgressSnapshot& snapshot)
{
    return joinedFootnote(
        snapshot.transport, snapshot.includesPreviewFrame,
        projectChatReliableTokenCostSummary(std::nullopt, snapshot.rawOutputCharacterCount,
                                            snapshot.proposedProjectJSONCharacterCount));
}

std::optional<QString> projectChatCompletionFootnote(const ProjectChatMessageSummary& summary)
{
    std::optional<OpenAIProjectChatTransport> transport;
    if (summary.transport)
        transport = clientTransport(*summary.transport);
    return joinedFootnote(transport, summary.includesPreviewFrame,
                          projectChatReliableTokenCostSummary(
                              summary.totalTokensUsed, summary.rawOutputCharacterCount,
                              summary.proposedProjectJSONCharacterCount));
}

QString projectChatRelativeTimestampText(const QDateTime& timestamp, const QDateTime& now)
{
    const qint64 s = timestamp.msecsTo(now) / 1000;
    if (s < 60)
        return QStringLiteral("now");
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral("m ago");
    if (s < 86400)
        return QString::number(s / 3600) + QStringLiteral("h ago");
    return QString::number(s / 86400) + QStringLiteral("d ago");
}

QString projectChatProgressPhaseTitle(const ProjectChatProgressSnapshot& snapshot)
{
    switch (snapshot.phase) {
    case Phase::preparingContext: return QStringLiteral("Checking request type");
    case Phase::analyzingProject: return QStringLiteral("Analyzing project state");
    case Phase::draftingResponse:
        return snapshot.expectedProjectUpdate || snapshot.proposedProjectJSONCharacterCount
                   ? QStringLiteral("Writing response and update plan")
                   : QStringLiteral("Writing response");
    case Phase::generatingProjectJSON: return QStringLiteral("Preparing action payload");
    case Phase::finalizingResponse: return QStringLiteral("Finalizing response");
    }
    return {};
}

QString projectChatPendingStatusText(const std::optional<ProjectChatProgressSnapshot>& snapshot)
{
    return snapshot ? projectChatProgressPhaseTitle(*snapshot) : QStringLiteral("Starting reply");
}

std::optional<QString>
projectChatMessageTokenText(const QString& text,
                            const std::optional<ProjectChatMessageSummary>& summary)
{
    std::int64_t count = 0;
    if (summary) {
        count = summary->totalTokensUsed && *summary->totalTokensUsed >= 1
                    ? *summary->totalTokensUsed
                    : std::max<std::int64_t>(summary->approximateInputTextTokenCount +
                                                 summary->approximateOutputTokenCount,
                                             1);
    } else {
        const QStringView trimmed = chat_text::trimmed(text);
        if (trimmed.isEmpty())
            return std::nullopt;
        count = std::max<std::int64_t>(
            projectChatOutputTokenEstimate(chat_text::characterCount(trimmed)), 1);
    }
    return projectChatCompactCount(count) + QStringLiteral(" tokens");
}

QString projectChatQueueStatusText(int queued)
{
    return QStringLiteral("Queued %1 of %2 follow-up %3")
        .arg(queued)
        .arg(kProjectChatMaximumQueuedRequests)
        .arg(queued == 1 ? QStringLiteral("prompt") : QStringLiteral("prompts"));
}

bool projectChatShowsAccessCard(const ProjectChatAccessFacts& facts)
{
    if (facts.needsLocalKeyFallback)
        return true;
    if (facts.backendUsable())
        return false;
    return !facts.hasKey;
}

QString projectChatAccessCardMessage(const ProjectChatAccessFacts& facts)
{
    if (facts.needsLocalKeyFallback && facts.backendConfigured)
        return QStringLiteral("Nimbra is unavailable on the shared Frambolt backend right now. "
                              "Enter an OpenAI API key to keep using Nimbra locally while the "
                              "shared backend recovers.");
    if (facts.tokenLimitReached && facts.backendConfigured)
        return QStringLiteral("Monthly Frambolt AI token limit reached (") + facts.usageDisplay +
               QStringLiteral("). Enter an OpenAI API key to keep using Nimbra locally.");
    if (facts.hasAuthenticatedSession || !facts.backendConfigured)
        return QStringLiteral("Nimbra is not configured for this build yet. Enter an OpenAI API "
                              "key to use Nimbra locally for now.");
    return QStringLiteral("Sign in to Frambolt to use Nimbra on the shared Frambolt AI backend, or "
                          "enter an OpenAI API key to use Nimbra locally.");
}

int projectChatCurrentPlanProgressSecondaryIndex(const ProjectChatProgressSnapshot& snapshot,
                                                 const QDateTime& now)
{
    switch (snapshot.phase) {
    case Phase::preparingContext: return 0;
    case Phase::analyzingProject: {
        const double s = snapshot.startedAt.msecsTo(now) / 1000.0;
        if (s < 2)
            return 0;
        if (s < 4.5)
            return 1;
        if (s < 7)
            return 2;
        if (s < 9.5)
            return 3;
        return 4;
    }
    case Phase::draftingResponse: return 5;
    case Phase::generatingProjectJSON:
    case Phase::finalizingResponse: return 6;
    }
    return 0;
}

std::vector<ProjectChatProgressStepItem>
projectChatPlanProgressStepItems(const ProjectChatProgressSnapshot& snapshot, const QDateTime& now)
{
    if (snapshot.phase == Phase::preparingContext)
        return {{QStringLiteral("intent"),
                 QStringLiteral("Decide whether this is a chat reply or action plan"),
                 QStringLiteral("Checking whether this needs a direct answer or a Frambolt edit "
                                "plan."),
                 false, false, true}};
    std::vector<ProjectChatProgressStepItem> items{
        {QStringLiteral("intent"), QStringLiteral("Routed this request to an action plan"),
         QStringLiteral("This request needs an actionable edit plan, so Nimbra is preparing one."),
         false, true, false},
        {QStringLiteral("plan"), QStringLiteral("Prepare proposed action"), std::nullopt, false,
         false, true},
    };
    const int current = projectChatCurrentPlanProgressSecondaryIndex(snapshot, now);
    const int count = showsActionPlan(snapshot) ? 7 : 6;
    for (int i = 0; i < count; ++i)
        items.push_back({QString::fromLatin1(kSecondarySteps[i].id),
                         QString::fromUtf8(kSecondarySteps[i].title),
                         QString::fromUtf8(kSecondarySteps[i].detail), true, i < current,
                         i == current});
    return items;
}

std::vector<ProjectChatProgressStepItem>
projectChatStreamingVisibleStepItems(const ProjectChatProgressSnapshot& snapshot,
                                     const QDateTime& now)
{
    std::vector<ProjectChatProgressStepItem> source;
    if (showsActionPlan(snapshot))
        source = projectChatPlanProgressStepItems(snapshot, now);
    else if (snapshot.phase == Phase::preparingContext)
        source = {{QStringLiteral("intent"),
                   QStringLiteral("Decide whether this is a chat reply or action plan"),
                   QStringLiteral("Checking whether you need a direct answer or an editable "
                                  "Frambolt action."),
                   false, false, true}};
    if (snapshot.phase == Phase::preparingContext)
        return source;
    std::vector<ProjectChatProgressStepItem> visible;
    for (const auto& item : source)
        if (!item.isSecondary && (item.isCompleted || item.isCurrent))
            visible.push_back(item);
    for (const auto& item : source)
        if (item.isSecondary && item.isCurrent) {
            visible.push_back(item);
            break;
        }
    return visible;
}

bool projectChatShowsLiveDraft(const ProjectChatProgressSnapshot& snapshot)
{
    return snapshot.proposedProjectJSONPreview && !snapshot.proposedProjectJSONPreview->isEmpty() &&
           showsActionPlan(snapshot);
}

} // namespace frambolt
