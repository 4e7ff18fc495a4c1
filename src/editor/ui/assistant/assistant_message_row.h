#pragma once

// One message of the assistant transcript: the author line with the details toggle, the
// bubble (live progress while its answer streams, the completed reply with its summary, the
// starting row, or plain text), the inline action status and the token and time line.
// Follows a MessageRowModel that the pane computes: a streaming body is updated in place,
// the other bodies are made again when the message changes.
//
// Thread contract: main thread only.

#include "editor/model/assistant/project_chat_messages.h"
#include "editor/model/assistant/project_chat_progress.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace frambolt {

struct AssistantMessageRowModel {
    ProjectChatMessage message;
    std::optional<ProjectChatProgressSnapshot> progress; // the streaming placeholder's
    bool isStreamingPlaceholder = false;
    bool isExpanded = false;
    bool pendingProposal = false;
    QDateTime now;

    bool operator==(const AssistantMessageRowModel&) const;
};

class AssistantStreamingBody;

class AssistantMessageRow : public QWidget {
public:
    explicit AssistantMessageRow(std::function<void()> toggleDetails, QWidget* parent = nullptr);

    void setModel(const AssistantMessageRowModel& model);
    const AssistantMessageRowModel& model() const { return m_model; }
    double bubbleWidth() const { return m_bubbleWidth; }

private:
    void rebuildBody(bool streaming, bool inlineThinking,
                     const std::optional<ProjectChatMessageSummary>& summary);
    void clearBody();

    std::function<void()> m_toggleDetails;
    AssistantMessageRowModel m_model;
    bool m_hasModel = false;
    double m_bubbleWidth = 0;
    QLabel* m_author = nullptr;
    QPushButton* m_details = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_bubble = nullptr;
    QVBoxLayout* m_bubbleLayout = nullptr;
    AssistantStreamingBody* m_streamingBody = nullptr; // while the body is the streaming one
    std::optional<bool> m_styledAsAssistant;
    QLabel* m_inlineStatus = nullptr;
    QLabel* m_metadata = nullptr;
    QVBoxLayout* m_column = nullptr;
};

} // namespace frambolt
