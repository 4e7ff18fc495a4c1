#pragma once

// The assistant conversation of one editor window: the transcript, the composer's draft, the
// queue of up to three follow-up prompts, and the run of one request at a time from the
// submitted prompt through the streamed answer, at most one recovery request, the final
// message, the pending proposal and the usage record, to the next queued prompt. Confirming
// or dismissing a proposal and the key typed on the access card go through here too.
//
// The transcript, the last response ID and a pending proposal are saved with the project:
// the editor's snapshot reads them through storedTranscript(). The assistant message under
// way is left out of it until its run ends: streamed text is never saved, not even by a save
// that a queued prompt or an edit elsewhere makes while it streams.
//
// Closing the window (tearDown or destruction) cancels the request under way and its
// heartbeat; nothing is saved afterwards.
//
// Thread contract: main thread only. The network client runs on its own worker thread and
// reports here by queued calls; the preview frame is drawn on a worker.

#include "cloud/ai/ai_access.h"
#include "cloud/assistant/assistant_chat_client.h"
#include "editor/assistant/assistant_proposal_controller.h"
#include "editor/code/code_mode_links.h"
#include "editor/model/assistant/project_chat_display_texts.h"
#include "editor/model/assistant/project_chat_messages.h"
#include "editor/model/assistant/project_chat_progress.h"
#include "editor/model/assistant/project_chat_request_payload.h"
#include "editor/workspace/workspace_links.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

class EditorCommitPort;

// What the application offers the assistant: the AI access port (account, cloud
// configuration, usage), the user's own key, the log and the network client. Unset hooks read
// as signed out, not configured, no key and no usage.
struct AssistantConversationHooks {
    std::function<void(const QString&)> appendLog;
    std::function<std::optional<QString>()> resolvedOpenAIAPIKey;
    // Stores the key typed on the access card (the secret store only).
    std::function<void(const QString&)> setOpenAIAPIKey;
    AIAccess ai;
    std::function<bool()> hasAuthenticatedSession;
    std::function<QString()> accountAIUsageDisplay;
    std::function<void(std::int64_t)> recordProjectChatUsage;
    // Sends one request; the client adds the ID token for the backend route.
    std::function<AssistantChatCall(ProjectChatRequest, ProjectChatCallbacks,
                                    ProjectChatCompletion)>
        respond;
    // The system prompt of a profile, for the input estimate; unset: the built-in prompts.
    std::function<QString(ProjectChatPromptProfile)> instructions;
};

struct ProjectChatQueuedRequest {
    QUuid id;
    QString text;
};

class AssistantConversation : public QObject {
    Q_OBJECT
public:
    // The frame at the playhead as a JPEG data URL, drawn off the caller's thread; `done`
    // runs on the caller's thread, with none when it cannot be drawn.
    using PreviewFrame = std::function<void(std::function<void(std::optional<QString>)>)>;

    struct Options {
        std::function<QDateTime()> clock; // unset: the current time
        std::chrono::milliseconds heartbeatInterval{900};
        PreviewFrame previewFrame; // unset: requests go without a frame
    };

    // Where a proposal is reviewed: the code-mode window, which is the workspace's, and the
    // draft, which is Code Mode's. Both outlive this.
    struct Review {
        CodeModeWindowPresenter& window;
        ProposalLoading& codeMode;
    };

    AssistantConversation(EditorCommitPort& editor, Review review, Options options,
                          QObject* parent = nullptr);
    ~AssistantConversation() override;

    void setHooks(AssistantConversationHooks hooks);
    const AssistantConversationHooks& hooks() const { return m_hooks; }

    // --- state the pane shows ---
    const std::vector<ProjectChatMessage>& messages() const { return m_messages; }
    const QString& draft() const { return m_draft; }
    const std::vector<ProjectChatQueuedRequest>& queuedRequests() const { return m_queue; }
    bool isSending() const { return m_isSending; }
    const std::optional<QString>& statusMessage() const { return m_statusMessage; }
    bool statusIsError() const { return m_statusIsError; }
    const std::optional<ProjectChatProposal>& pendingProposal() const { return m_pendingProposal; }
    const std::optional<QUuid>& streamingMessageID() const { return m_streamingMessageID; }
    const std::optional<ProjectChatProgressSnapshot>& progress() const { return m_progress; }
    bool needsLocalKeyFallback() const { return m_needsLocalKeyFallback; }
    const std::optional<QString>& previousResponseID() const { return m_previousResponseID; }
    bool isExpanded(const QUuid& messageID) const { return m_expanded.contains(messageID); }
    ProjectChatAccessFacts accessFacts() const;
    QDateTime now() const;

    // --- commands ---
    void setDraft(const QString& draft);
    // Refuses, queues, or appends and starts the draft's prompt.
    void submit();
    void toggleExpanded(const QUuid& messageID);
    // The proposal card's actions.
    void dismissProposal();
    void confirmProposal();
    // Opens the proposal in the code-mode window.
    void reviewProposal(const ProjectChatProposal& proposal);
    // The key typed on the access card.
    void setOpenAIAPIKey(const QString& key);

    // --- the project file ---
    std::optional<ZelProjectChatTranscript> storedTranscript() const;
    // A project's stored conversation replaces the live one (opening, restoring a version).
    void restore(const std::optional<ZelProjectChatTranscript>& transcript);

    // Stops the request under way and its heartbeat; nothing is saved afterwards.
    void tearDown();

signals:
    // Any change of the state above.
    void changed();

private:
    struct Run;

    bool accessAllowed() const;
    void refuseAccess();
    void appendUserMessage(const QString& text);
    bool runRequest(const QString& prompt);
    // A plain caption rewrite answered here with a proposal, no request sent; false when the
    // prompt is no such request or no caption can be targeted.
    bool proposeOnTheSpot(const QString& prompt);
    void startNextQueuedRequestIfNeeded();
    void sendMain(std::shared_ptr<Run> run);
    void send(std::shared_ptr<Run> run, ProjectChatPromptProfile profile,
              std::optional<QString> previousResponseID, QString userMessage, bool live,
              QString logPrefix, ProjectChatCompletion done);
    void onAssistantText(const std::shared_ptr<Run>& run, OpenAIProjectChatTransport transport,
                         const QString& text);
    void onStreamUpdate(const std::shared_ptr<Run>& run,
                        const OpenAIProjectChatStreamUpdate& update);
    void handleReply(std::shared_ptr<Run> run, OpenAIProjectChatReply first);
    void finishReply(const std::shared_ptr<Run>& run, const OpenAIProjectChatReply& first,
                     const OpenAIProjectChatReply& final);
    // The final message is in place; the proposal (built on a worker when the reply has a
    // payload), the status, the usage record and the next queued prompt follow.
    void completeReply(const std::shared_ptr<Run>& run, const OpenAIProjectChatReply& first,
                       const OpenAIProjectChatReply& final, std::optional<std::int64_t> total,
                       std::optional<ProjectChatProposal> proposal);
    void fail(const std::shared_ptr<Run>& run, const OpenAIProjectChatServiceError& error);
    void endRun(const std::shared_ptr<Run>& run);
    void heartbeatTick();

    QUuid beginStreamingMessageIfNeeded();
    void updateMessage(const QUuid& id, const QString& text, bool persist,
                       std::optional<ProjectChatMessageSummary> summary);
    void removeMessage(const QUuid& id);
    void save();
    void log(const QString& runID, const QString& text) const;
    void setStatus(std::optional<QString> message, bool isError);

    EditorCommitPort& m_editor;
    Review m_review;
    Options m_options;
    AssistantConversationHooks m_hooks;
    AssistantProposalController m_proposals;

    std::vector<ProjectChatMessage> m_messages;
    QString m_draft;
    std::vector<ProjectChatQueuedRequest> m_queue;
    bool m_isSending = false;
    std::optional<QString> m_previousResponseID;
    std::optional<QString> m_statusMessage;
    bool m_statusIsError = false;
    std::optional<ProjectChatProposal> m_pendingProposal;
    std::optional<QUuid> m_streamingMessageID;
    std::optional<ProjectChatProgressSnapshot> m_progress;
    std::optional<QDateTime> m_lastRenderedStreamUpdateAt;
    bool m_needsLocalKeyFallback = false;
    QSet<QUuid> m_expanded;

    std::shared_ptr<Run> m_run; // the run under way, if any
    QTimer m_heartbeat;
    bool m_tornDown = false;
};

} // namespace frambolt
