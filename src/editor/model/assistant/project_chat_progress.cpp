/*
 * Follows an assistant request from its stream updates to the summary kept with the message. While
 * a reply streams, projectChatSnapshotApplying folds each update into a new snapshot,
 * projectChatShouldRenderStreamUpdate decides whether the update is worth drawing, and
 * projectChatHeartbeatPhase suggests a later phase as time passes. Afterwards
 * projectChatCompletionSummary combines the snapshot with the reply, projectChatAppliedSummary
 * builds the summary for an applied proposal, and storedSummary converts a summary for saving. No
 * state is held here: the caller keeps the snapshot and passes in the time.
 */
#include "editor/model/assistant/project_chat_progress.h"

#include "cloud/assistant/chat_text.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

using Phase = OpenAIProjectChatProgressPhase;

std::int64_t summaryCharacters(const QString& text)
{
    return chat_text::characterCount(text);
}

std::int64_t summaryCharacters(const std::optional<QString>& text)
{
    return text ? summaryCharacters(*text) : 0;
}

// Text made only of whitespace counts as blank here, whereas hasDraftPreview accepts it as a
// draft.
bool isBlankSection(const std::optional<QString>& text)
{
    return !text || chat_text::trimmed(*text).isEmpty();
}

bool hasDraftPreview(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

// Estimates one token for every four characters, rounded up: 4 characters give 1, 5 give (5 + 3) /
// 4 = 2. Zero and negative counts give 0.
std::int64_t projectChatOutputTokenEstimate(std::int64_t characters)
{
    return characters >= 1 ? (characters + 3) / 4 : 0;
}

// Whatever is not framboltAI maps to directOpenAI, here and in clientTransport, so a further
// transport would need its own case in both.
ZelProjectChatTransport storedTransport(OpenAIProjectChatTransport transport)
{
    return transport == OpenAIProjectChatTransport::framboltAI
               ? ZelProjectChatTransport::framboltAI
               : ZelProjectChatTransport::directOpenAI;
}

OpenAIProjectChatTransport clientTransport(ZelProjectChatTransport transport)
{
    return transport == ZelProjectChatTransport::framboltAI
               ? OpenAIProjectChatTransport::framboltAI
               : OpenAIProjectChatTransport::directOpenAI;
}

ZelProjectChatMessageSummary storedSummary(const ProjectChatMessageSummary& summary)
{
    ZelProjectChatMessageSummary stored;
    stored.headline = summary.headline;
    // The titles are written a second time as a plain list beside the full steps, so both must
    // come from the same summary to agree.
    for (const auto& step : summary.steps)
        stored.stepTitles.push_back(step.title);
    stored.steps = summary.steps;
    stored.elapsedSeconds = summary.elapsedSeconds;
    stored.approximateInputTextTokenCount = summary.approximateInputTextTokenCount;
    stored.approximateOutputTokenCount = summary.approximateOutputTokenCount;
    stored.totalTokensUsed = summary.totalTokensUsed;
    stored.includesPreviewFrame = summary.includesPreviewFrame;
    // With no transport the stored name is left at its default instead of naming a route that was
    // not used.
    if (summary.transport)
        stored.transportRawValue = QString::fromLatin1(
            *summary.transport == ZelProjectChatTransport::framboltAI ? kTransportFramboltAI
                                                                      : kTransportDirectOpenAI);
    stored.rawOutputCharacterCount = summary.rawOutputCharacterCount;
    stored.proposedProjectJSONCharacterCount = summary.proposedProjectJSONCharacterCount;
    return stored;
}

bool projectChatReplyHasProposalPayload(const OpenAIProjectChatReply& reply)
{
    return !isBlankSection(reply.proposedOperationsJSON) ||
           !isBlankSection(reply.proposedProjectJSON);
}

// The list is fixed text and not a record of work that ran; only the last title varies, with the
// kind of payload. A reply that expected no project update gets no steps.
std::vector<ZelProjectChatMessageSummaryStep>
projectChatCompletionSteps(bool expectedProjectUpdate, bool usedSurgicalOperations)
{
    if (!expectedProjectUpdate)
        return {};
    std::vector<ZelProjectChatMessageSummaryStep> steps{
        {QStringLiteral("Routed this request to an action plan"), false},
        {QStringLiteral("Prepare project, playhead, and editor context"), true},
        {QStringLiteral("Serialize focused context and presets"), true},
        {QStringLiteral("Inspect captions, zooms, and timing"), true},
        {QStringLiteral("Review preview frame and linked media"), true},
        {QStringLiteral("Plan valid Frambolt project changes"), true},
        {QStringLiteral("Write response"), true},
        {usedSurgicalOperations ? QStringLiteral("Build surgical action payload")
                                : QStringLiteral("Build full project update payload"),
         true},
    };
    return steps;
}

// Uses the total reported with the reply when it is positive and otherwise estimates one. With 100
// input tokens, 40 raw characters, a proposal of 30 and a message of 20, the output is max(40, 50)
// = 50 characters, or 13 tokens, and the total is 113.
std::optional<std::int64_t>
projectChatResolvedTotalTokenCount(const std::optional<ProjectChatProgressSnapshot>& progress,
                                   const OpenAIProjectChatReply& reply)
{
    if (reply.totalTokensUsed && *reply.totalTokensUsed > 0)
        return reply.totalTokensUsed;
    const std::int64_t input =
        progress ? std::max<std::int64_t>(progress->approximateInputTextTokenCount, 0) : 0;
    // Just one proposal size is used, with the streamed count first, then the project JSON, then
    // the operations; they are not added up.
    std::int64_t proposed = 0;
    if (progress && progress->proposedProjectJSONCharacterCount)
        proposed = *progress->proposedProjectJSONCharacterCount;
    else if (reply.proposedProjectJSON)
        proposed = summaryCharacters(*reply.proposedProjectJSON);
    else if (reply.proposedOperationsJSON)
        proposed = summaryCharacters(*reply.proposedOperationsJSON);
    const std::int64_t raw = progress ? progress->rawOutputCharacterCount : 0;
    // The raw count and the sum of the parts measure the same output, so the larger is taken;
    // adding them would count it twice.
    const std::int64_t output = std::max(raw, proposed + summaryCharacters(reply.assistantMessage) +
                                                  summaryCharacters(reply.proposalSummary));
    const std::int64_t total = input + projectChatOutputTokenEstimate(output);
    // An estimate of zero is returned as none, so that no total is claimed.
    return total >= 1 ? std::optional(total) : std::nullopt;
}

ProjectChatMessageSummary projectChatCompletionSummary(const ProjectChatProgressSnapshot& progress,
                                                       const OpenAIProjectChatReply& reply,
                                                       const QDateTime& now)
{
    const bool surgical = !isBlankSection(reply.proposedOperationsJSON);
    std::optional<std::int64_t> proposedCount;
    if (reply.proposedProjectJSON)
        proposedCount = summaryCharacters(*reply.proposedProjectJSON);
    else if (reply.proposedOperationsJSON)
        proposedCount = summaryCharacters(*reply.proposedOperationsJSON);
    // Falls back on the size of the reply itself when little or nothing was streamed: 0 raw
    // characters with a message of 30, a summary of 10 and a proposal of 200 give 240, or 60
    // tokens.
    const std::int64_t raw =
        std::max(progress.rawOutputCharacterCount, summaryCharacters(reply.assistantMessage) +
                                                       summaryCharacters(reply.proposalSummary) +
                                                       proposedCount.value_or(0));

    ProjectChatMessageSummary summary;
    summary.headline = projectChatReplyHasProposalPayload(reply)
                           ? QStringLiteral("Prepared proposed action")
                           : QStringLiteral("Completed Nimbra response");
    summary.steps = projectChatCompletionSteps(
        proposedCount.has_value() || progress.expectedProjectUpdate, surgical);
    // Whole seconds, rounded down: 1999 ms gives 1. A clock set back during the request would make
    // the difference negative, hence the lower bound of 0.
    summary.elapsedSeconds = progress.startedAt.isValid()
                                 ? std::max<std::int64_t>(progress.startedAt.msecsTo(now) / 1000, 0)
                                 : 0;
    summary.approximateInputTextTokenCount = progress.approximateInputTextTokenCount;
    summary.approximateOutputTokenCount = projectChatOutputTokenEstimate(raw);
    summary.totalTokensUsed = projectChatResolvedTotalTokenCount(progress, reply);
    summary.includesPreviewFrame = progress.includesPreviewFrame;
    summary.transport = storedTransport(reply.transport);
    summary.rawOutputCharacterCount = raw;
    summary.proposedProjectJSONCharacterCount = proposedCount;
    return summary;
}

// Replaces the headline and steps but carries the figures over, so the applied message still shows
// what the request cost. Without a previous summary only the proposal size is known and the other
// figures keep their defaults.
ProjectChatMessageSummary
projectChatAppliedSummary(const std::optional<ProjectChatMessageSummary>& previous,
                          const QString& proposedProjectJSON)
{
    ProjectChatMessageSummary summary;
    summary.headline = QStringLiteral("Applied Nimbra proposal");
    summary.steps = {
        {QStringLiteral("Apply approved action plan"), false},
        {QStringLiteral("Validate proposed `.zel` against the current project"), true},
        {QStringLiteral("Apply updated `.zel` JSON to the editor"), true},
        {QStringLiteral("Save the latest project state"), true},
    };
    const std::int64_t proposed = summaryCharacters(proposedProjectJSON);
    if (previous) {
        summary.elapsedSeconds = previous->elapsedSeconds;
        summary.approximateInputTextTokenCount = previous->approximateInputTextTokenCount;
        summary.approximateOutputTokenCount = previous->approximateOutputTokenCount;
        summary.totalTokensUsed = previous->totalTokensUsed;
        summary.includesPreviewFrame = previous->includesPreviewFrame;
        summary.transport = previous->transport;
        summary.rawOutputCharacterCount = previous->rawOutputCharacterCount;
        // Keeps the larger size: 500 before and 800 now gives 800.
        summary.proposedProjectJSONCharacterCount =
            std::max(previous->proposedProjectJSONCharacterCount.value_or(0), proposed);
    } else {
        summary.proposedProjectJSONCharacterCount = proposed;
    }
    return summary;
}

// Phase and transport come straight from the update, while the other fields fall back on the
// current snapshot where the update is silent. A draft preview or count, once received, therefore
// survives updates that lack it.
ProjectChatProgressSnapshot
projectChatSnapshotApplying(const std::optional<ProjectChatProgressSnapshot>& current,
                            const OpenAIProjectChatStreamUpdate& update, bool expectedProjectUpdate,
                            const QDateTime& now)
{
    ProjectChatProgressSnapshot next;
    next.phase = update.phase;
    // Once true this stays true along the chain of snapshots; a draft count or the project JSON
    // phase also switches it on for a request that did not expect an update.
    next.expectedProjectUpdate = expectedProjectUpdate ||
                                 (current && current->expectedProjectUpdate) ||
                                 update.proposedProjectJSONCharacterCount.has_value() ||
                                 update.phase == Phase::generatingProjectJSON;
    // This function does not read these two from the update, so they must already be in the
    // current snapshot; starting from none gives 0 and false.
    next.approximateInputTextTokenCount = current ? current->approximateInputTextTokenCount : 0;
    next.includesPreviewFrame = current && current->includesPreviewFrame;
    // The count never goes down, even if an update reports fewer characters.
    next.rawOutputCharacterCount = std::max<std::int64_t>(
        update.rawOutputCharacterCount, current ? current->rawOutputCharacterCount : 0);
    next.proposedProjectJSONPreview =
        update.proposedProjectJSONPreview
            ? update.proposedProjectJSONPreview
            : (current ? current->proposedProjectJSONPreview : std::nullopt);
    next.proposedProjectJSONCharacterCount =
        update.proposedProjectJSONCharacterCount
            ? std::optional<std::int64_t>(*update.proposedProjectJSONCharacterCount)
            : (current ? current->proposedProjectJSONCharacterCount : std::nullopt);
    next.transport = update.transport;
    // The first start time is kept, because the heartbeat and the elapsed seconds are measured
    // from it.
    next.startedAt = current ? current->startedAt : now;
    return next;
}

// Limits redrawing while text streams in. Visible changes of state pass at once; plain growth must
// be large, or smaller with some time gone by. Growth is measured against the current snapshot, so
// small updates add up only while that stays the one last shown.
bool projectChatShouldRenderStreamUpdate(const std::optional<ProjectChatProgressSnapshot>& current,
                                         const OpenAIProjectChatStreamUpdate& update,
                                         std::optional<double> sinceLastRenderSeconds)
{
    // Without an earlier render the time counts as very long, so the last test below lets the
    // update through.
    const double elapsed = sinceLastRenderSeconds.value_or(1e12);
    if (!current)
        return true;
    if (!current->transport || *current->transport != update.transport)
        return true;
    if (update.phase != current->phase)
        return true;
    if (hasDraftPreview(current->proposedProjectJSONPreview) !=
        hasDraftPreview(update.proposedProjectJSONPreview))
        return true;
    // With a draft under way its own growth decides: 300 new characters are drawn after 0.2 s but
    // not after 0.1 s, and 1024 are drawn regardless of time. A draft count of zero is handled by
    // the raw output branch.
    if (update.proposedProjectJSONCharacterCount &&
        *update.proposedProjectJSONCharacterCount >= 1) {
        const std::int64_t growth = *update.proposedProjectJSONCharacterCount -
                                    current->proposedProjectJSONCharacterCount.value_or(0);
        if (growth >= 1024)
            return true;
        if (growth >= 256 && elapsed >= 0.16)
            return true;
    } else {
        const std::int64_t growth =
            update.rawOutputCharacterCount - current->rawOutputCharacterCount;
        if (growth >= 320)
            return true;
        if (growth >= 96 && elapsed >= 0.14)
            return true;
    }
    // Lets a slow trickle, or an update with no growth at all, through after 0.45 s.
    return elapsed >= 0.45;
}

// Suggests a phase from the request's age when the snapshot lags behind, or none to leave it
// alone. The comparisons rely on the phases being declared in the order they occur.
std::optional<Phase> projectChatHeartbeatPhase(const ProjectChatProgressSnapshot& snapshot,
                                               bool expectsProjectUpdate, const QDateTime& now)
{
    if (snapshot.phase == Phase::finalizingResponse)
        return std::nullopt;
    const double age = snapshot.startedAt.msecsTo(now) / 1000.0;
    if (expectsProjectUpdate) {
        // The longer wait is tested first: a request still preparing at 15 s jumps straight to
        // generating the project JSON, where the 2 s test alone would move it only to analyzing.
        // At 5 s it moves to analyzing, and a request already there stays.
        if (age >= 14 && snapshot.phase <= Phase::draftingResponse)
            return Phase::generatingProjectJSON;
        if (age >= 2 && snapshot.phase == Phase::preparingContext)
            return Phase::analyzingProject;
        return std::nullopt;
    }
    // A plain reply has no project JSON to wait for, so from 2 s on both early phases go directly
    // to drafting.
    if (age >= 2 && snapshot.phase <= Phase::analyzingProject)
        return Phase::draftingResponse;
    return std::nullopt;
}

} // namespace frambolt
