#pragma once

// The body of the bubble whose answer is streaming in: the progress header with the phase
// and the ticking time, the token line, the step list or the live update draft, the
// streamed text under a rule and the footnote. Its widgets are made once and updated in
// place as reports and ticks arrive; only the step rows are made again, when the steps
// shown change.
//
// Thread contract: main thread only.

#include "editor/model/assistant/project_chat_display_texts.h"
#include "editor/model/assistant/project_chat_progress.h"

#include <QDateTime>
#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace frambolt {

class AssistantLiveDraftView;

class AssistantStreamingBody : public QWidget {
public:
    explicit AssistantStreamingBody(QWidget* parent = nullptr);

    // `text` is the message text as it stands, untrimmed.
    void setContent(const ProjectChatProgressSnapshot& progress, const QString& text,
                    const QDateTime& now);

private:
    void setSteps(std::vector<ProjectChatProgressStepItem> items, const QString& lastCompleted);

    QLabel* m_title = nullptr;
    QLabel* m_elapsed = nullptr;
    QLabel* m_tokens = nullptr;
    QWidget* m_steps = nullptr;
    QVBoxLayout* m_stepsLayout = nullptr;
    std::vector<ProjectChatProgressStepItem> m_stepItems;
    QString m_lastCompletedStep;
    QWidget* m_draftSection = nullptr;
    AssistantLiveDraftView* m_draft = nullptr;
    QWidget* m_rule = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_footnote = nullptr;
};

// The reply text of a bubble: wrapping and selectable.
QLabel* assistantReplyText(const QString& text);

} // namespace frambolt
