/*
 * Turns a user's prompt into a request to an AI model and the reply into a chat message and, for
 * edits, a proposal the user confirms or dismisses. A prompt goes through submit, runRequest,
 * sendMain and send; the answer comes back through handleReply, finishReply and completeReply, or
 * through fail. These paths close with endRun, which starts the next queued prompt. One run is
 * current at a time in m_run, and late callbacks drop out once their run is marked ended.
 * Messages, the pending proposal and the last response ID are stored with the project; the queue
 * and progress live in memory only.
 */
#include "editor/assistant/assistant_conversation.h"

#include "cloud/assistant/chat_text.h"
#include "cloud/assistant/project_chat_prompts.h"
#include "editor/model/assistant/caption_replacement_text.h"
#include "editor/model/assistant/direct_caption_replacement.h"
#include "editor/model/assistant/project_chat_context_summary.h"
#include "editor/assistant/project_chat_editor_reading_source.h"
#include "editor/model/assistant/request_routing.h"
#include "editor/editor_change_observers.h"
#include "editor/editor_commit_port.h"
#include "editor/document/project_document_controller.h"
#include "editor/model/editor_undo_history.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <QPointer>
#include <QThreadPool>

namespace frambolt {

namespace {

using Error = OpenAIProjectChatServiceError;

QString logTruth(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString trimmedPrompt(const QString& text)
{
    return chat_text::trimmed(text).toString();
}

// Whitespace counts as absent, so a key or response ID made of spaces is treated like a missing
// one.
bool isPresentText(const std::optional<QString>& text)
{
    return text && !chat_text::trimmed(*text).isEmpty();
}

qsizetype chatCharacters(const QString& text)
{
    return chat_text::characterCount(text);
}

// The recovery reply's payload over the first reply; the first reply's words unless blank.
OpenAIProjectChatReply mergedRecoveredReply(const OpenAIProjectChatReply& original,
                                            const OpenAIProjectChatReply& recovered)
{
    OpenAIProjectChatReply merged;
    // The recovery's ID wins, so the next prompt continues from the later of the two responses
    // when both carry one.
    merged.responseID = recovered.responseID ? recovered.responseID : original.responseID;
    merged.assistantMessage = chat_text::trimmed(original.assistantMessage).isEmpty()
                                  ? recovered.assistantMessage
                                  : original.assistantMessage;
    merged.proposalSummary =
        recovered.proposalSummary ? recovered.proposalSummary : original.proposalSummary;
    merged.proposedOperationsJSON = recovered.proposedOperationsJSON
                                        ? recovered.proposedOperationsJSON
                                        : original.proposedOperationsJSON;
    merged.proposedProjectJSON = recovered.proposedProjectJSON ? recovered.proposedProjectJSON
                                                               : original.proposedProjectJSON;
    merged.totalTokensUsed =
        recovered.totalTokensUsed ? recovered.totalTokensUsed : original.totalTokensUsed;
    // Taken from the recovery even where the words are the first reply's. completeReply therefore
    // gets both replies, to see whether either of them went through the backend.
    merged.transport = recovered.transport;
    return merged;
}

} // namespace

// The values a run fixes when it starts.
struct AssistantConversation::Run {
    QString runID;
    // The message the reply streams into. heartbeatTick compares it with m_streamingMessageID and
    // stays idle once the two differ.
    QUuid messageID;
    bool expectsUpdate = false;
    // This and the user ID are filled only when the run starts on the backend; send takes the
    // backend as ready only when both are there.
    std::optional<QUrl> functionsBaseURL;
    std::optional<QString> userID;
    bool useBackend = false;
    // Whether a key was there at the start. The key itself is not kept here: send resolves it
    // again for each request.
    bool hasKey = false;
    ProjectChatRequestPayload payload;
    std::optional<QString> previousResponseID;
    // The text the model gets, while routingMessage is the text that decides whether an edit is
    // expected and which recovery applies.
    QString modelUserMessage;
    QString routingMessage;
    std::optional<QString> previewImage;
    // The handle of the latest request. A repair request replaces the first one's handle, so
    // tearDown cancels the one under way.
    AssistantChatCall call;
    // Set by endRun or tearDown and not cleared again. Callbacks share the run and test this
    // before they touch the conversation.
    bool ended = false;
};

AssistantConversation::AssistantConversation(EditorCommitPort& editor, Review review,
                                             Options options, QObject* parent)
    : QObject(parent), m_editor(editor), m_review(review), m_options(std::move(options)),
      m_proposals(editor)
{
    // Only the interval is set here. runRequest starts the timer and endRun stops it when no
    // further run has begun.
    m_heartbeat.setInterval(m_options.heartbeatInterval);
    connect(&m_heartbeat, &QTimer::timeout, this, &AssistantConversation::heartbeatTick);
}

// Shows a proposal in the code-mode window, applicable or not. The window is marked as presented
// before the text is loaded, because the code-mode text follows the saved project while the window
// is closed. The change scope spans both steps.
void AssistantConversation::reviewProposal(const ProjectChatProposal& proposal)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    m_review.window.setCodeModeWindowPresented(true);
    m_review.codeMode.loadProposal(proposal.projectJSON, proposal.isApplicable());
}

// Ends the run before the members are destroyed. After an earlier tearDown this finds no run and
// changes nothing more.
AssistantConversation::~AssistantConversation()
{
    tearDown();
}

// Access, usage text and the request route are read from the hooks at each use, so listeners are
// told to ask again after a swap.
void AssistantConversation::setHooks(AssistantConversationHooks hooks)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_hooks = std::move(hooks);
    emit changed();
}

// One clock serves message times, progress and the spacing of stream updates, so a clock given in
// the options moves all of them together. Without one the time is the system's, in UTC.
QDateTime AssistantConversation::now() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTimeUtc();
}

// Collects the facts afresh on each call, so a sign-in, a new key or a reached limit shows at
// once. A missing hook reads as no session, no key or an empty usage text.
ProjectChatAccessFacts AssistantConversation::accessFacts() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ProjectChatAccessFacts facts;
    facts.needsLocalKeyFallback = m_needsLocalKeyFallback;
    facts.canUseBackend = m_hooks.ai.canUseBackend();
    facts.tokenLimitReached = m_hooks.ai.tokenLimitReached();
    facts.hasAuthenticatedSession =
        m_hooks.hasAuthenticatedSession && m_hooks.hasAuthenticatedSession();
    facts.hasKey = m_hooks.resolvedOpenAIAPIKey && isPresentText(m_hooks.resolvedOpenAIAPIKey());
    facts.usageDisplay =
        m_hooks.accountAIUsageDisplay ? m_hooks.accountAIUsageDisplay() : QString();
    // Without a functionsBaseURL hook there is no address to look at, so being able to use the
    // backend stands in for its being configured.
    facts.backendConfigured =
        m_hooks.ai.functionsBaseURL ? m_hooks.ai.functionsBase().has_value() : facts.canUseBackend;
    return facts;
}

// One usable route is enough, the user's key or the backend. runRequest makes the same test again,
// because a queued prompt starts later than it was accepted.
bool AssistantConversation::accessAllowed() const
{
    const ProjectChatAccessFacts facts = accessFacts();
    return facts.hasKey || facts.backendUsable();
}

void AssistantConversation::refuseAccess()
{
    // Set before accessFacts is read, since the facts include this flag and the card's message is
    // made from them.
    m_needsLocalKeyFallback = true;
    setStatus(projectChatAccessCardMessage(accessFacts()), true);
}

// Sends no signal. Callers emit changed once, after the rest of their state is in place.
void AssistantConversation::setStatus(std::optional<QString> message, bool isError)
{
    m_statusMessage = std::move(message);
    m_statusIsError = isError;
}

// The run ID in brackets ties together the lines of one run, including those of its repair
// request. Without the hook the line is dropped.
void AssistantConversation::log(const QString& runID, const QString& text) const
{
    if (m_hooks.appendLog)
        m_hooks.appendLog(QStringLiteral("Editor: Nimbra[") + runID + QStringLiteral("]: ") + text);
}

void AssistantConversation::save()
{
    // A conversation torn down no longer writes to the project, even when a late step still asks
    // for it.
    if (m_tornDown)
        return;
    // The code-mode text follows the saved project while its window is closed.
    if (m_editor.observerHooks().persistProjectPublishState)
        m_editor.observerHooks().persistProjectPublishState();
    else
        m_editor.saveThroughSaveChain();
}

void AssistantConversation::setDraft(const QString& draft)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // An unchanged text sends no signal, so an editor that writes back what it was just given does
    // not set off another round.
    if (draft == m_draft)
        return;
    m_draft = draft;
    emit changed();
}

void AssistantConversation::toggleExpanded(const QUuid& messageID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // remove reports whether the ID was in the set, so one call both collapses an expanded message
    // and tells when to expand it.
    if (!m_expanded.remove(messageID))
        m_expanded.insert(messageID);
    emit changed();
}

// The key goes to the hook and is not kept here; accessFacts and send read it back through
// resolvedOpenAIAPIKey. The signal lets listeners look at access again.
void AssistantConversation::setOpenAIAPIKey(const QString& key)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_hooks.setOpenAIAPIKey)
        m_hooks.setOpenAIAPIKey(key);
    emit changed();
}

// Saved at once, so the prompt stays in the transcript even when its request is refused or fails.
void AssistantConversation::appendUserMessage(const QString& text)
{
    m_messages.push_back({QUuid::createUuid(), ProjectChatAuthor::user, text, now(), std::nullopt});
    save();
}

void AssistantConversation::submit()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QString prompt = trimmedPrompt(m_draft);
    if (prompt.isEmpty())
        return;
    // Checked before the draft is cleared, so a refused prompt stays in the composer and can be
    // sent once access is there.
    if (!accessAllowed()) {
        refuseAccess();
        emit changed();
        return;
    }
    // While a run is under way the prompt appears in the chat at once and only its request waits
    // in the queue. When the queue is full, neither happens and the draft is kept.
    if (m_isSending) {
        if (int(m_queue.size()) < kProjectChatMaximumQueuedRequests) {
            m_draft.clear();
            appendUserMessage(prompt);
            m_queue.push_back({QUuid::createUuid(), prompt});
            setStatus(std::nullopt, false);
        } else {
            setStatus(QStringLiteral("Nimbra queue is full. Wait for one queued prompt to finish "
                                     "before sending another."),
                      true);
        }
        emit changed();
        return;
    }
    m_draft.clear();
    appendUserMessage(prompt);
    // A direct caption replacement is answered without a request; everything else becomes a run.
    if (!proposeOnTheSpot(prompt))
        runRequest(prompt);
    emit changed();
}

// Answers a prompt that names its caption text outright, with no model involved. False means that
// the prompt is not of that form or that no proposal could be made from it; nothing has been
// changed then, and submit goes on to runRequest.
bool AssistantConversation::proposeOnTheSpot(const QString& prompt)
{
    const std::optional<QString> text = projectChatDirectCaptionReplacementText(prompt);
    if (!text)
        return false;
    std::optional<ProjectChatProposal> proposal = m_proposals.directCaptionReplacement(*text);
    if (!proposal)
        return false;
    // The reply is added before the proposal takes the place of any older pending one.
    m_messages.push_back({QUuid::createUuid(), ProjectChatAuthor::assistant,
                          directCaptionReplacementReply(*text), now(), std::nullopt});
    save();
    m_pendingProposal = std::move(proposal);
    save();
    setStatus(QStringLiteral("Nimbra proposed a caption action instantly"), false);
    return true;
}

void AssistantConversation::startNextQueuedRequestIfNeeded()
{
    // m_isSending must be false by now, so each ending clears it before it calls endRun.
    if (m_isSending || m_queue.empty() || m_tornDown)
        return;
    // The prompt leaves the queue only when its run was started. One refused for lack of access
    // stays at the front, and no later prompt is tried in its place.
    if (runRequest(m_queue.front().text))
        m_queue.erase(m_queue.begin());
}

// Prepares a run and sets it going; the prompt is already in m_messages, put there by submit.
// False means access was refused, before the pending proposal, the progress or the messages were
// touched. True means the run began, even if it has already ended by the time this returns.
bool AssistantConversation::runRequest(const QString& prompt)
{
    auto run = std::make_shared<Run>();
    run->runID = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();

    // The whole conversation is offered with a user flag for each turn, so that a short follow-up
    // can be judged together with what came before it.
    std::vector<ProjectChatRoutingTurn> turns;
    for (const ProjectChatMessage& message : m_messages)
        turns.push_back({message.author == ProjectChatAuthor::user, message.text});
    run->routingMessage = projectChatRoutingMessage(turns, prompt);
    run->modelUserMessage = projectChatModelUserMessage(prompt, run->routingMessage);
    run->expectsUpdate = projectChatLikelyRequestsProjectUpdate(run->routingMessage);

    // Access is read once here, so the key flag and the choice of route rest on the same facts.
    const ProjectChatAccessFacts facts = accessFacts();
    run->hasKey = facts.hasKey;
    if (!facts.hasKey && !facts.backendUsable()) {
        refuseAccess();
        return false;
    }
    run->useBackend = facts.backendUsable();

    // The reading and the payload are made from this one snapshot, so the context summary and the
    // project JSON describe the same state.
    const ZelProjectFile snapshot = m_editor.currentProjectSnapshot(true);
    const ProjectChatEditorReading reading = readProjectChatEditor(m_editor, snapshot, {}, {});
    run->payload = projectChatRequestPayload(reading, snapshot, run->routingMessage, prompt,
                                             run->expectsUpdate);

    const QString instructions =
        m_hooks.instructions
            ? m_hooks.instructions(run->payload.promptProfile)
            : ProjectChatPrompts::instructions(run->payload.promptProfile,
                                               ProjectChatPrompts::builtInKnowledgeBaseMarkdown());
    const QString fence = QStringLiteral("```");
    // Counts the instructions, context, fenced JSON and request joined as one text. The preview
    // picture is left out. The figure goes to the log and the progress display and does not limit
    // the request.
    const std::int64_t estimate =
        ProjectChatPrompts::approximateTextTokenCount(QStringList{
            instructions,
            QStringLiteral("Current Frambolt context:\n") + run->payload.contextSummary,
            QStringLiteral("Current Frambolt JSON context:\n") + fence + QStringLiteral("json\n") +
                run->payload.requestContextJSON + QStringLiteral("\n") + fence,
            QStringLiteral("User request:\n") + run->modelUserMessage}
                                                          .join(QStringLiteral("\n\n")));

    run->previousResponseID = m_previousResponseID;
    // Left empty for a run on the user's key, which makes send find the backend not ready.
    if (run->useBackend) {
        run->userID = m_hooks.ai.userID();
        run->functionsBaseURL = m_hooks.ai.functionsBase();
    }
    // A picture is fetched only when the payload asks for one and the options can supply it.
    const bool wantsPreview = run->payload.includesPreviewImage && bool(m_options.previewFrame);

    // Each of the two strings is filled by one arg call with all its values, so a prompt that
    // contains text such as %2 is inserted unchanged. The second string counts its places from %1
    // again.
    log(run->runID,
        QStringLiteral("request start mode=%1 profile=%2 expectsUpdate=%3 backend=%4 "
                       "fallbackKey=%5 inputTokensApprox=%6 contextChars=%7 requestJSONChars=%8 "
                       "baseProjectChars=%9")
                .arg(requestModeCaseName(run->payload.requestMode),
                     promptProfileCaseName(run->payload.promptProfile),
                     logTruth(run->expectsUpdate), logTruth(run->useBackend), logTruth(run->hasKey),
                     QString::number(estimate),
                     QString::number(chatCharacters(run->payload.contextSummary)),
                     QString::number(chatCharacters(run->payload.requestContextJSON)),
                     QString::number(chatCharacters(run->payload.baseProjectJSON))) +
            QStringLiteral(" preview=%1 previousResponseID=%2 prompt=%3 routingPrompt=%4")
                .arg(logTruth(wantsPreview), logTruth(isPresentText(run->previousResponseID)),
                     projectChatDebugPreview(prompt, 160),
                     projectChatDebugPreview(run->routingMessage, 160)));

    // A proposal not yet confirmed is given up when a new run starts, in the stored transcript
    // too.
    m_pendingProposal.reset();
    save();
    // Without this reset, beginStreamingMessageIfNeeded below would hand back an earlier message
    // instead of adding a new one.
    m_streamingMessageID.reset();
    m_lastRenderedStreamUpdateAt.reset();

    ProjectChatProgressSnapshot snapshotProgress;
    // Progress that is already there keeps its start time; otherwise the elapsed time counts from
    // here.
    if (m_progress)
        snapshotProgress = *m_progress;
    else
        snapshotProgress.startedAt = now();
    snapshotProgress.phase = OpenAIProjectChatProgressPhase::preparingContext;
    snapshotProgress.expectedProjectUpdate = run->expectsUpdate;
    snapshotProgress.approximateInputTextTokenCount = estimate;
    snapshotProgress.includesPreviewFrame = false; // set when the frame arrives
    m_progress = snapshotProgress;

    run->messageID = beginStreamingMessageIfNeeded();
    m_isSending = true;
    setStatus(run->expectsUpdate
                  ? QStringLiteral("Nimbra is checking whether this is a chat or edit request.")
                  : QStringLiteral("Nimbra is starting the reply."),
              false);
    // The run must be current before the preview is asked for, because the callback gives up when
    // m_run is another run. It also has to be in place in case sendMain ends it at once.
    m_run = run;
    m_heartbeat.start();

    if (wantsPreview) {
        QPointer<AssistantConversation> self(this);
        // The frame may come after the run has ended or the conversation has gone. An empty result
        // is no failure: the request then goes out without a picture.
        m_options.previewFrame([self, run](std::optional<QString> image) {
            if (!self || run->ended || self->m_run != run)
                return;
            run->previewImage = std::move(image);
            if (run->previewImage && self->m_progress)
                self->m_progress->includesPreviewFrame = true;
            self->sendMain(run);
        });
    } else {
        sendMain(run);
    }
    return true;
}

// Makes the main request once any preview is in. The token limit is looked at again, since it may
// have been reached after runRequest chose the backend.
void AssistantConversation::sendMain(std::shared_ptr<Run> run)
{
    if (run->useBackend && m_hooks.ai.tokenLimitReached()) {
        if (run->hasKey) {
            m_needsLocalKeyFallback = true;
            log(run->runID,
                QStringLiteral("token limit reached, switching to direct OpenAI fallback"));
            // Without a user ID send finds the backend not ready, which leaves the key as the only
            // route. useBackend stays true but is not read again in this run.
            run->userID.reset();
        } else {
            // The token-limit stop; its empty assistant message goes as on the failure path.
            m_isSending = false;
            m_needsLocalKeyFallback = true;
            m_progress.reset();
            m_lastRenderedStreamUpdateAt.reset();
            // The message begun by runRequest has no text yet, so it is taken out rather than left
            // as an empty answer.
            if (m_streamingMessageID) {
                removeMessage(*m_streamingMessageID);
                m_streamingMessageID.reset();
            }
            setStatus(
                QStringLiteral("Monthly Frambolt AI token limit reached (") +
                    (m_hooks.accountAIUsageDisplay ? m_hooks.accountAIUsageDisplay() : QString()) +
                    QStringLiteral("). Enter an OpenAI API key to keep using chat."),
                true);
            log(run->runID, QStringLiteral("token limit reached without fallback key"));
            endRun(run);
            emit changed();
            return;
        }
    }
    // Sent before the request, because send can call its completion at once and listeners should
    // see the run's start first.
    emit changed();
    QPointer<AssistantConversation> self(this);
    send(run, run->payload.promptProfile, run->previousResponseID, run->modelUserMessage, true,
         QString(), [self, run](ProjectChatResult result) {
             if (!self || run->ended)
                 return;
             if (result)
                 self->handleReply(run, std::move(*result));
             else
                 self->fail(run, result.error());
         });
}

// Makes one request for a run, the main one or its repair. `live` decides whether streamed text
// reaches the chat. `done` may run before this returns, as it does when no route is ready, so
// callers must have their state in place first.
void AssistantConversation::send(std::shared_ptr<Run> run, ProjectChatPromptProfile profile,
                                 std::optional<QString> previousResponseID, QString userMessage,
                                 bool live, QString logPrefix, ProjectChatCompletion done)
{
    ProjectChatRequest request;
    request.functionsBaseURL = run->functionsBaseURL;
    request.authenticatedUserID = run->userID;
    // Resolved for each request, so a key entered after the run started serves the repair request
    // too.
    request.apiKey = m_hooks.resolvedOpenAIAPIKey ? m_hooks.resolvedOpenAIAPIKey() : std::nullopt;
    request.promptProfile = profile;
    request.previousResponseID = std::move(previousResponseID);
    request.userMessage = std::move(userMessage);
    request.contextSummary = run->payload.contextSummary;
    request.projectJSON = run->payload.requestContextJSON;
    request.previewImageDataURL = run->previewImage;

    // The address and a user ID that is not blank are both needed. Either this route or a key lets
    // the request go on, and both are passed along when both are there.
    const bool backendReady = request.functionsBaseURL && request.authenticatedUserID &&
                              !trimmedPrompt(*request.authenticatedUserID).isEmpty();
    const bool directReady = isPresentText(request.apiKey);
    if (!backendReady && !directReady) {
        log(run->runID, logPrefix + QStringLiteral("route profile=%1 backend=false "
                                                   "directOpenAI=false previousResponseID=%2")
                                        .arg(promptProfileCaseName(profile),
                                             logTruth(isPresentText(request.previousResponseID))));
        done(std::unexpected(Error::of(AIServiceError::missingAPIKey)));
        return;
    }
    if (!m_hooks.respond) {
        done(std::unexpected(Error::of(AIServiceError::backendUnavailable)));
        return;
    }

    QPointer<AssistantConversation> self(this);
    ProjectChatCallbacks callbacks;
    const QString runID = run->runID;
    // Log lines are let through even after the run has ended; the callbacks that change the chat
    // are not.
    callbacks.onDiagnosticLog = [self, runID, logPrefix](const QString& line) {
        if (self)
            self->log(runID, logPrefix + line);
    };
    // A repair request gets no text callbacks, so its wording cannot overwrite the first reply
    // while it streams.
    if (live) {
        callbacks.onAssistantTextUpdate = [self, run](OpenAIProjectChatTransport transport,
                                                      const QString& text) {
            if (self && !run->ended)
                self->onAssistantText(run, transport, text);
        };
        callbacks.onStreamUpdate = [self, run](const OpenAIProjectChatStreamUpdate& update) {
            if (self && !run->ended)
                self->onStreamUpdate(run, update);
        };
    }
    run->call = m_hooks.respond(std::move(request), std::move(callbacks), std::move(done));
}

// The text replaces what the message holds and is not added to it, so each call must bring the
// whole reply so far. It is not saved yet. An empty text is ignored, which keeps words already
// shown.
void AssistantConversation::onAssistantText(const std::shared_ptr<Run>&,
                                            OpenAIProjectChatTransport transport,
                                            const QString& text)
{
    if (text.isEmpty())
        return;
    m_needsLocalKeyFallback = transport == OpenAIProjectChatTransport::directOpenAI;
    const QUuid id = beginStreamingMessageIfNeeded();
    updateMessage(id, text, false, std::nullopt);
    emit changed();
}

void AssistantConversation::onStreamUpdate(const std::shared_ptr<Run>& run,
                                           const OpenAIProjectChatStreamUpdate& update)
{
    const QDateTime at = now();
    // Stays empty for the first update of a run. Later it is in seconds: an update 250 ms after
    // the last one shown gives 0.25.
    std::optional<double> since;
    if (m_lastRenderedStreamUpdateAt)
        since = m_lastRenderedStreamUpdateAt->msecsTo(at) / 1000.0;
    // A skipped update leaves the time of the last shown one as it is, so the gap keeps growing
    // until an update is let through.
    if (!projectChatShouldRenderStreamUpdate(m_progress, update, since))
        return;
    m_needsLocalKeyFallback = update.transport == OpenAIProjectChatTransport::directOpenAI;
    m_lastRenderedStreamUpdateAt = at;
    m_progress = projectChatSnapshotApplying(m_progress, update, run->expectsUpdate, at);
    // The preview text only opens a message when none is streaming; after that the text comes
    // through onAssistantText.
    if (!m_streamingMessageID && !update.previewText.isEmpty())
        updateMessage(beginStreamingMessageIfNeeded(), update.previewText, false, std::nullopt);
    emit changed();
}

// Decides whether the first reply is final. A repair is tried when an edit was expected, no
// payload came, and the request was for caption segments or was a focused one aimed at visible
// text. A plain question, or a reply that already carries operations, goes straight to
// finishReply. The run stays current during the repair, so new prompts are queued.
void AssistantConversation::handleReply(std::shared_ptr<Run> run, OpenAIProjectChatReply first)
{
    log(run->runID, QStringLiteral("reply received ") + projectChatDebugReplySummary(first));
    const ProjectChatPromptProfile profile = run->payload.promptProfile;
    const bool captionRecovery = profile == ProjectChatPromptProfile::captionSegments;
    const bool textRecovery = profile == ProjectChatPromptProfile::focusedOperations &&
                              projectChatLikelyTargetsUserVisibleText(run->routingMessage);
    if (!run->expectsUpdate || projectChatReplyHasProposalPayload(first) ||
        (!captionRecovery && !textRecovery)) {
        finishReply(run, first, first);
        return;
    }

    // The last two characters are cut off again for some log lines: "repair: " becomes "repair"
    // and then "repair failed: ".
    const QString prefix =
        captionRecovery ? QStringLiteral("repair: ") : QStringLiteral("focused repair: ");
    const QString kind = captionRecovery ? QStringLiteral("caption") : QStringLiteral("text");
    setStatus(
        QStringLiteral("Nimbra is converting the %1 edit into reviewable actions\u2026").arg(kind),
        false);
    log(run->runID,
        captionRecovery
            ? QStringLiteral("caption response missing payload; starting repair request")
            : QStringLiteral("focused text response missing payload; starting repair "
                             "request"));
    emit changed();
    const QString closing =
        captionRecovery
            ? QStringLiteral("\n\nReturn the caption segment proposal now.")
            : QStringLiteral("\n\nReturn the focused operation proposal now. If the request "
                             "targets text layers, captions, subtitles, or other on-screen text, "
                             "use the provided text targets and editor state to update the "
                             "existing text directly.");
    // The repair is sent without a previous response ID, so its message has to repeat the original
    // request and the first answer itself.
    const QString message = QStringLiteral("Original user request:\n") + run->modelUserMessage +
                            QStringLiteral("\n\nPrior Nimbra response without an actionable "
                                           "payload:\n") +
                            first.assistantMessage + closing;
    const QString replyLog =
        captionRecovery ? QStringLiteral("repair reply ") : QStringLiteral("focused repair reply ");
    QPointer<AssistantConversation> self(this);
    send(run,
         captionRecovery ? ProjectChatPromptProfile::captionSegmentsRecovery
                         : ProjectChatPromptProfile::focusedOperationsRecovery,
         std::nullopt, message, false, prefix,
         [self, run, first, prefix, replyLog](ProjectChatResult result) {
             if (!self || run->ended)
                 return;
             // The first reply is the fallback. A failed repair, or one without a payload, is only
             // logged, and the run still finishes with the answer the user has already seen.
             OpenAIProjectChatReply final = first;
             if (!result) {
                 self->log(run->runID, prefix.chopped(2) + QStringLiteral(" failed: ") +
                                           result.error().description());
             } else {
                 self->log(run->runID, replyLog + projectChatDebugReplySummary(*result));
                 if (projectChatReplyHasProposalPayload(*result))
                     final = mergedRecoveredReply(first, *result);
                 else
                     self->log(run->runID,
                               prefix.chopped(2) + QStringLiteral(" completed without payload"));
             }
             self->finishReply(run, first, final);
         });
}

namespace {

// The proposal of an edit answer, built on `base`: the whole project when it validates, else
// its operations, else the project text read as operations; the first failure's message
// when none validates. Pure, so it runs on a worker: a whole-project answer is a document of
// hundreds of kilobytes to decode and validate.
ProjectChatProposal chosenProjectChatProposal(const OpenAIProjectChatReply& reply,
                                              const ProjectChatProposalBase& base)
{
    const QString summary =
        reply.proposalSummary ? *reply.proposalSummary
                              : QStringLiteral("Nimbra proposed an action for the `.zel` project.");
    if (reply.proposedProjectJSON) {
        ProjectChatProposal a =
            makeProjectChatProposalFromProject(summary, *reply.proposedProjectJSON, base);
        if (a.isApplicable())
            return a;
        // Tried only after the whole project failed. If the project text is invalid but the
        // operations validate, the operations become the proposal and the project's validation
        // message is dropped.
        if (reply.proposedOperationsJSON) {
            ProjectChatProposal b =
                makeProjectChatProposalFromOperations(summary, *reply.proposedOperationsJSON, base);
            if (b.isApplicable())
                return b;
        }
        ProjectChatProposal c =
            makeProjectChatProposalFromOperations(summary, *reply.proposedProjectJSON, base);
        return c.isApplicable() ? c : a;
    }
    // With no project text the operations are the only source, and their result is returned
    // whether it validates or not.
    return makeProjectChatProposalFromOperations(
        summary, reply.proposedOperationsJSON.value_or(QString()), base);
}

} // namespace

// Puts the final words into the chat and then either has a proposal built or completes the run
// directly. `first` and `final` are the same reply unless a repair brought a payload.
void AssistantConversation::finishReply(const std::shared_ptr<Run>& run,
                                        const OpenAIProjectChatReply& first,
                                        const OpenAIProjectChatReply& final)
{
    using Transport = OpenAIProjectChatTransport;
    std::optional<std::int64_t> total;
    // Tokens are counted if either reply used the backend; with both on the user's key the total
    // stays empty.
    if (first.transport == Transport::framboltAI || final.transport == Transport::framboltAI)
        total = projectChatResolvedTotalTokenCount(m_progress, final);

    m_needsLocalKeyFallback = final.transport == Transport::directOpenAI;
    // A reply without an ID keeps the earlier one, so the thread of responses is not lost.
    if (final.responseID)
        m_previousResponseID = final.responseID;
    // Worked out now, because completeReply clears the progress it is made from.
    std::optional<ProjectChatMessageSummary> summary;
    if (m_progress)
        summary = projectChatCompletionSummary(*m_progress, final, now());
    if (!m_streamingMessageID) {
        m_messages.push_back({QUuid::createUuid(), ProjectChatAuthor::assistant,
                              final.assistantMessage, now(), summary});
        save();
    } else {
        const QUuid id = *m_streamingMessageID;
        // Cleared before updateMessage saves, since storedTranscript leaves out the message with
        // this ID. It also keeps heartbeatTick from changing the phase while the proposal is
        // built.
        m_streamingMessageID.reset(); // saved from here on
        updateMessage(id, final.assistantMessage, true, summary);
    }
    m_lastRenderedStreamUpdateAt.reset();
    const bool payload = projectChatReplyHasProposalPayload(final);
    log(run->runID, QStringLiteral("resolved reply ") + projectChatDebugReplySummary(final) +
                        QStringLiteral(" hasProposalPayload=") + logTruth(payload));
    if (payload) {
        // The proposal is built off this thread on the project as it is now; the run goes on
        // (and the composer queues) until it is in place.
        QPointer<AssistantConversation> self(this);
        runOnPoolThen(
            *QThreadPool::globalInstance(),
            [base = m_proposals.proposalBase(), final] {
                return chosenProjectChatProposal(final, base);
            },
            this,
            [self, run, first, final, total](ProjectChatProposal proposal) {
                // A result for a run that was torn down or is no longer current is dropped.
                if (self && !run->ended && self->m_run == run)
                    self->completeReply(run, first, final, total, std::move(proposal));
            });
        // Shows the finished text at once, while the proposal is still being made.
        emit changed();
        return;
    }
    completeReply(run, first, final, total, std::nullopt);
}

// Records the outcome, counts the usage and ends the run. It is reached directly when there is no
// payload, and from the pool's hand-off when there is one.
void AssistantConversation::completeReply(const std::shared_ptr<Run>& run,
                                          const OpenAIProjectChatReply& first,
                                          const OpenAIProjectChatReply& final,
                                          std::optional<std::int64_t> total,
                                          std::optional<ProjectChatProposal> proposal)
{
    using Transport = OpenAIProjectChatTransport;
    if (proposal) {
        // Read here, together with the log values, because the proposal is moved away below.
        const bool valid = proposal->isApplicable();
        log(run->runID, QStringLiteral("proposal validation valid=") + logTruth(valid) +
                            QStringLiteral(" message=") +
                            (proposal->validationMessage
                                 ? projectChatDebugPreview(*proposal->validationMessage, 220)
                                 : QStringLiteral("<none>")) +
                            QStringLiteral(" projectChars=") +
                            QString::number(chatCharacters(proposal->projectJSON)));
        m_pendingProposal = std::move(proposal);
        save();
        // A proposal with validation issues stays pending, with its message, and is reported as an
        // error.
        if (!valid)
            setStatus(QStringLiteral("Nimbra proposed an action, but the `.zel` update has "
                                     "validation issues"),
                      true);
        else
            setStatus(final.transport == Transport::directOpenAI
                          ? QStringLiteral("Nimbra proposed an action via OpenAI key fallback")
                          : QStringLiteral("Nimbra proposed an action"),
                      false);
    } else {
        m_pendingProposal.reset();
        save();
        log(run->runID, QStringLiteral("no usable action payload; assistantPreview=") +
                            projectChatDebugPreview(final.assistantMessage, 220));
        // The same missing payload is an error when an edit was expected and the normal result for
        // a plain question.
        if (run->expectsUpdate)
            setStatus(QStringLiteral("Nimbra finished the reply but did not return a usable action "
                                     "payload yet."),
                      true);
        else
            setStatus(first.transport == Transport::directOpenAI
                          ? QStringLiteral("Reply ready via OpenAI key fallback")
                          : QStringLiteral("Reply ready"),
                      false);
    }
    // Must come before endRun, which starts no queued prompt while this is set.
    m_isSending = false;
    m_progress.reset();
    m_lastRenderedStreamUpdateAt.reset();

    // Usage of the backend only: a reply answered through the user's key costs no tokens of ours.
    if (!(first.transport == Transport::directOpenAI &&
          final.transport == Transport::directOpenAI)) {
        // If a first reply came from the backend and its repair went through the key, a total of
        // 1200 is still recorded. An empty or zero total records nothing, but the summary is
        // refreshed either way.
        if (total && *total > 0 && m_hooks.recordProjectChatUsage)
            m_hooks.recordProjectChatUsage(*total);
        if (m_hooks.ai.refreshAIUsageSummary)
            m_hooks.ai.refreshAIUsageSummary([](std::int64_t, std::int64_t) {});
    }
    endRun(run);
    emit changed();
}

// Ends a run whose main request failed. Text that had already streamed in is kept as the answer;
// otherwise the empty message is removed. A failed repair does not come here, as handleReply still
// has the first reply.
void AssistantConversation::fail(const std::shared_ptr<Run>& run, const Error& error)
{
    const QString description = error.description();
    m_isSending = false;
    m_progress.reset();
    m_lastRenderedStreamUpdateAt.reset();
    if (m_streamingMessageID) {
        const QUuid id = *m_streamingMessageID;
        QString partial;
        for (const ProjectChatMessage& message : m_messages)
            if (message.id == id) {
                partial = trimmedPrompt(message.text);
                break;
            }
        m_streamingMessageID.reset();
        // The partial text is compared after trimming, so a message of spaces alone counts as
        // empty. The kept text is saved, which works because the streaming ID was cleared first.
        if (!partial.isEmpty()) {
            updateMessage(id, partial, true, std::nullopt);
            setStatus(description + QStringLiteral(" Partial streamed reply was kept below."),
                      true);
            log(run->runID, QStringLiteral("request failed but kept partial reply chars=") +
                                QString::number(chatCharacters(partial)) + QStringLiteral(": ") +
                                description);
            endRun(run);
            emit changed();
            return;
        }
        // No save is needed: the message was left out of the transcript for as long as it was
        // streaming.
        removeMessage(id);
    }
    if (error.is(AIServiceError::missingAPIKey) || error.is(AIServiceError::backendUnavailable))
        m_needsLocalKeyFallback = true;
    setStatus(description, true);
    log(run->runID, QStringLiteral("request failed: ") + description);
    endRun(run);
    emit changed();
}

// Closes a run and hands over to the next. Callers clear m_isSending and set their status first;
// if a queued prompt starts, its own status takes the place of theirs.
void AssistantConversation::endRun(const std::shared_ptr<Run>& run)
{
    run->ended = true;
    if (m_run == run)
        m_run.reset();
    startNextQueuedRequestIfNeeded();
    // Looked at after the queue, because a run that has just started relies on the same timer.
    if (!m_run)
        m_heartbeat.stop();
}

// Moves the progress phase on by time alone while no stream update does so. It acts only while the
// run's own message is streaming, and it signals only when the phase really changes.
void AssistantConversation::heartbeatTick()
{
    if (!m_run || !m_isSending || !m_progress || m_streamingMessageID != m_run->messageID)
        return;
    const auto phase = projectChatHeartbeatPhase(*m_progress, m_run->expectsUpdate, now());
    if (!phase || *phase == m_progress->phase)
        return;
    m_progress->phase = *phase;
    m_progress->expectedProjectUpdate = m_run->expectsUpdate;
    emit changed();
}

// Gives the ID of the message being streamed into, adding an empty one if there is none. Repeated
// calls within a run return the same ID until it is cleared.
QUuid AssistantConversation::beginStreamingMessageIfNeeded()
{
    if (m_streamingMessageID)
        return *m_streamingMessageID;
    const QUuid id = QUuid::createUuid();
    m_messages.push_back({id, ProjectChatAuthor::assistant, QString(), now(), std::nullopt});
    m_streamingMessageID = id;
    return id;
}

// Replaces both text and summary, so passing no summary removes an existing one. An unknown ID
// changes nothing and saves nothing. Streaming passes `persist` as false, to avoid a save for each
// piece of text.
void AssistantConversation::updateMessage(const QUuid& id, const QString& text, bool persist,
                                          std::optional<ProjectChatMessageSummary> summary)
{
    for (ProjectChatMessage& message : m_messages) {
        if (message.id != id)
            continue;
        message.text = text;
        message.summary = std::move(summary);
        if (persist)
            save();
        return;
    }
}

// Does not save; a caller that needs the removal stored does so itself.
void AssistantConversation::removeMessage(const QUuid& id)
{
    std::erase_if(m_messages, [&](const ProjectChatMessage& m) { return m.id == id; });
}

void AssistantConversation::dismissProposal()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_pendingProposal)
        return;
    m_pendingProposal.reset();
    // Saved so that the dismissed proposal does not come back from the stored transcript.
    save();
    setStatus(QStringLiteral("Dismissed Nimbra's proposed action"), false);
    emit changed();
}

// Applies the pending proposal to the project. The confirming message goes in first and is taken
// out again if the commit is refused. Nothing happens while a run is under way.
void AssistantConversation::confirmProposal()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_pendingProposal || m_isSending)
        return;
    // A copy, because the pending one is cleared before the commit and is needed again if that is
    // refused.
    const ProjectChatProposal proposal = *m_pendingProposal;
    std::optional<ProjectChatMessageSummary> latest;
    // Searched from the end for the newest assistant message with a summary; the applied message's
    // own summary is derived from it.
    for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it)
        if (it->author == ProjectChatAuthor::assistant && it->summary) {
            latest = it->summary;
            break;
        }
    // The conversation's side is in place before the commit, so its one save writes both.
    const QUuid messageID = QUuid::createUuid();
    m_pendingProposal.reset();
    m_messages.push_back(
        {messageID, ProjectChatAuthor::assistant,
         QStringLiteral("Confirmed Nimbra's proposed action and applied it to the project."), now(),
         projectChatAppliedSummary(latest, proposal.projectJSON)});
    // Whether the commit changed the project (and so saved it) shows in the project itself:
    // its save is written in the background, so the last written snapshot still lags here.
    const ZelProjectFile before = m_editor.currentProjectSnapshot(false);
    const auto applied = m_proposals.confirm(proposal);
    if (!applied) {
        // On a refusal the proposal returns to pending under a new ID, without its validated
        // project and with the reason as its message. This state is saved, since the commit did
        // not do so.
        removeMessage(messageID);
        ProjectChatProposal refused = proposal;
        refused.id = QUuid::createUuid();
        refused.validatedProject.reset();
        refused.validationMessage = applied.error();
        m_pendingProposal = std::move(refused);
        setStatus(applied.error(), true);
        save();
        emit changed();
        return;
    }
    // A proposal equal to the project commits nothing; the conversation is saved on its own.
    if (m_editor.currentProjectSnapshot(false) == before)
        save();
    setStatus(QStringLiteral("Confirmed Nimbra's proposed action"), false);
    emit changed();
}

// Builds what the project file keeps of the chat, or nothing when there is no content worth
// storing. Queued prompts are in it as ordinary user messages, but not as waiting requests.
std::optional<ZelProjectChatTranscript> AssistantConversation::storedTranscript() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ZelProjectChatTranscript transcript;
    for (const ProjectChatMessage& message : m_messages) {
        // The answer under way is saved when it ends, not while it streams.
        if (m_streamingMessageID && message.id == *m_streamingMessageID)
            continue;
        ZelProjectChatMessage stored;
        stored.role = message.author == ProjectChatAuthor::assistant ? ZelProjectChatRole::assistant
                                                                     : ZelProjectChatRole::user;
        stored.text = message.text;
        stored.timestamp = message.timestamp;
        if (message.summary)
            stored.summary = storedSummary(*message.summary);
        transcript.messages.push_back(std::move(stored));
    }
    transcript.lastResponseID = m_previousResponseID;
    if (m_pendingProposal)
        transcript.pendingProposal = ZelProjectChatPendingProposal{
            m_pendingProposal->summary, m_pendingProposal->projectJSON,
            m_pendingProposal->validationMessage};
    if (!hasStorableContent(transcript))
        return std::nullopt;
    return transcript;
}

// Replaces the conversation with a stored one; an empty transcript clears it. The queue, expanded
// messages and progress belong to the old conversation and are dropped. Nothing is saved, as the
// state has just come from storage.
void AssistantConversation::restore(const std::optional<ZelProjectChatTranscript>& transcript)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_messages = projectChatMessages(transcript);
    m_previousResponseID = transcript ? transcript->lastResponseID : std::nullopt;
    m_queue.clear();
    m_expanded.clear();
    m_progress.reset();
    m_lastRenderedStreamUpdateAt.reset();
    m_pendingProposal.reset();
    // Only the summary and project text are handed over; the stored validation message is not used
    // again.
    if (transcript && transcript->pendingProposal)
        m_pendingProposal = m_proposals.restoredProposal(transcript->pendingProposal->summary,
                                                         transcript->pendingProposal->projectJSON);
    emit changed();
}

void AssistantConversation::tearDown()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Set first, so that from here on save writes nothing and no queued prompt can start.
    m_tornDown = true;
    m_heartbeat.stop();
    if (m_run) {
        // Marked before the cancel, so a completion that the cancel itself sets off finds the run
        // ended and leaves the conversation alone.
        m_run->ended = true;
        m_run->call.cancel();
        m_run.reset();
    }
}

} // namespace frambolt
