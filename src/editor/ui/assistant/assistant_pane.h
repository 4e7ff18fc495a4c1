#pragma once

// The Nimbra pane of the right sidebar: the access card when the assistant cannot be used as
// things stand (with the key field), the transcript, the loading or proposal card, and the
// composer. It shows the editor's AssistantConversation and calls its commands; live labels
// tick every second while a request runs, message times every minute.
//
// Thread contract: main thread only.

#include "editor/model/assistant/project_chat_messages.h"

#include <QTimer>
#include <QWidget>

#include <map>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace frambolt {

class AssistantComposer;
class AssistantConversation;
class AssistantMessageRow;
class AssistantProposalLoadingCard;
class EditorReadPort;
class WorkspaceController;

class AssistantPane : public QWidget {
    Q_OBJECT
public:
    AssistantPane(const EditorReadPort& reads, AssistantConversation& assistant,
                  WorkspaceController& workspace, QWidget* parent = nullptr);

    void refresh();
    AssistantComposer* composer() const { return m_composer; }
    QScrollArea* transcript() const { return m_scroll; }
    // Rows by message, in transcript order.
    std::vector<AssistantMessageRow*> rows() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The constructor's parts.
    QWidget* buildAccessCard();
    QWidget* buildTranscript();
    void refreshAccessCard();
    void refreshTranscript();
    void refreshActionCard();
    void refreshComposer();
    void scrollToBottomIfMoved();
    QString scrollSignature() const;

    const EditorReadPort& m_reads;
    WorkspaceController& m_workspace;
    AssistantConversation& m_conversation;

    QWidget* m_accessCard = nullptr;
    QLabel* m_accessTitle = nullptr;
    QLabel* m_accessMessage = nullptr;
    QLineEdit* m_keyField = nullptr;

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_emptyCard = nullptr;
    QWidget* m_workingRow = nullptr;
    QLabel* m_workingText = nullptr;
    QLabel* m_workingElapsed = nullptr;
    std::map<QUuid, AssistantMessageRow*> m_rows;
    QString m_scrollSignature;

    QWidget* m_actionHolder = nullptr;
    QVBoxLayout* m_actionLayout = nullptr;
    AssistantProposalLoadingCard* m_loadingCard = nullptr; // while the loading card shows
    QString m_actionKey;

    AssistantComposer* m_composer = nullptr;
    QTimer m_liveTick;   // 1 s while a request runs
    QTimer m_minuteTick; // message times
};

} // namespace frambolt
