/*
 * Shows one chat message as a column of header, bubble, status line and metadata line, kept to the
 * left for the assistant and to the right for the user. The constructor builds this frame once and
 * setModel() fills it, so one row serves a message from its first placeholder to its finished
 * answer. setModel() picks the kind of body, gets the bubble's width from that choice, and calls
 * rebuildBody() only when something the body shows has changed. Expansion isn't decided here: the
 * details button just calls the owner's callback, and the new state comes back in the next model.
 */
#include "editor/ui/assistant/assistant_message_row.h"

#include "cloud/assistant/chat_text.h"
#include "core/clock_text.h"
#include "editor/model/assistant/project_chat_display_texts.h"
#include "editor/ui/assistant/assistant_bubble_width.h"
#include "editor/ui/assistant/assistant_pane_style.h"
#include "editor/ui/assistant/assistant_streaming_body.h"
#include "editor/ui/assistant/assistant_widgets.h"
#include "core/main_thread_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace frambolt {

namespace {

using Phase = OpenAIProjectChatProgressPhase;

QString trimmedMessageText(const QString& text)
{
    return chat_text::trimmed(text).toString();
}

} // namespace

// Decides whether setModel() does any work, so a newly displayed field has to be added here, or a
// change in it alone will never reach the screen. The current time is included because the
// timestamp text is relative to it.
bool AssistantMessageRowModel::operator==(const AssistantMessageRowModel& o) const
{
    const auto& a = message;
    const auto& b = o.message;
    return a.id == b.id && a.author == b.author && a.text == b.text && a.timestamp == b.timestamp &&
           a.summary == b.summary && progress == o.progress &&
           isStreamingPlaceholder == o.isStreamingPlaceholder && isExpanded == o.isExpanded &&
           pendingProposal == o.pendingProposal && now == o.now;
}

AssistantMessageRow::AssistantMessageRow(std::function<void()> toggleDetails, QWidget* parent)
    : QWidget(parent), m_toggleDetails(std::move(toggleDetails))
{
    setObjectName(QStringLiteral("assistantMessageRow"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The column is exactly as wide as the bubble and pushed to its side by the stretches
    // around it. Layout alignment would do the same for the geometry, but an aligned item
    // reports an unbounded maximum width, so the row's height would be asked at the row's
    // width while the wrapped texts get the bubble's: they would come out clipped.
    outer->addStretch(0);
    // setModel() changes the stretches by position, 0 and 2, so the order of stretch, column,
    // stretch must stay.
    auto* columnWidget = new QWidget;
    m_column = new QVBoxLayout(columnWidget);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
    outer->addWidget(columnWidget);
    outer->addStretch(0);

    m_header = new QWidget;
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    m_author =
        assistant_style::label(QString(), 10, QFont::DemiBold, assistant_style::white(0.46), false);
    header->addWidget(m_author);
    header->addStretch(1);
    m_details = new QPushButton;
    m_details->setObjectName(QStringLiteral("assistantDetailsButton"));
    m_details->setFlat(true);
    m_details->setCursor(Qt::PointingHandCursor);
    m_details->setFont(assistant_style::font(10, QFont::Normal));
    m_details->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: "
                                            "transparent; padding: 0; }")
                                 .arg(assistant_style::css(assistant_style::white(0.50))));
    // The callback may be empty, in which case a click does nothing.
    connect(m_details, &QPushButton::clicked, this, [this] {
        if (m_toggleDetails)
            m_toggleDetails();
    });
    header->addWidget(m_details);
    m_column->addWidget(m_header);

    m_bubble = new QWidget;
    m_bubble->setObjectName(QStringLiteral("assistantBubble"));
    m_bubble->setAttribute(Qt::WA_StyledBackground);
    m_bubbleLayout = new QVBoxLayout(m_bubble);
    m_bubbleLayout->setContentsMargins(12, 10, 12, 10);
    m_bubbleLayout->setSpacing(10);
    m_column->addWidget(m_bubble);

    m_inlineStatus =
        assistant_style::label(QString(), 10, QFont::Medium, assistant_style::white(0.44));
    m_inlineStatus->setObjectName(QStringLiteral("assistantInlineStatus"));
    m_column->addWidget(m_inlineStatus);
    m_metadata =
        assistant_style::label(QString(), 10, QFont::Medium, assistant_style::white(0.42), false);
    m_metadata->setObjectName(QStringLiteral("assistantMetadata"));
    m_column->addWidget(m_metadata);
}

void AssistantMessageRow::setModel(const AssistantMessageRowModel& model)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The flag matters for the first call: a model equal to the default one must still fill the
    // row.
    if (m_hasModel && model == m_model)
        return;
    // Rebuilding deletes and recreates widgets, so it is limited to what the body displays. The
    // clock counts only when there is progress: for a finished message a new time changes just the
    // metadata line.
    const bool bodyChanged =
        !m_hasModel ||
        !(model.message.text == m_model.message.text &&
          model.message.summary == m_model.message.summary && model.progress == m_model.progress &&
          model.isExpanded == m_model.isExpanded &&
          model.isStreamingPlaceholder == m_model.isStreamingPlaceholder &&
          (!model.progress || model.now == m_model.now));
    // Stored after the comparisons above, which need the old model, and before rebuildBody(),
    // which reads the new one from the member.
    m_model = model;
    m_hasModel = true;
    const ProjectChatMessage& message = model.message;
    const bool assistant = message.author == ProjectChatAuthor::assistant;

    // Which body the message gets, and its width.
    const std::optional<ProjectChatProgressSnapshot> progress =
        model.isStreamingPlaceholder ? model.progress : std::nullopt;
    const std::optional<ProjectChatMessageSummary> summary =
        progress ? std::nullopt : message.summary;
    const bool hasDetails = summary && !summary->steps.empty();
    const bool expanded = hasDetails && model.isExpanded;
    bool streaming = false;
    bool details = false;
    bool inlineThinking = false;
    // An expected project update gets the streaming body at once, even in the first phase. A plain
    // question waits until it has left preparingContext; until then it falls to the branch below.
    if (progress &&
        (progress->expectedProjectUpdate || progress->phase != Phase::preparingContext)) {
        streaming = true;
        details = true;
    } else {
        details = model.isStreamingPlaceholder || expanded;
        // A placeholder without the streaming body is sized by its text. If that text is empty or
        // only white space, the spinner row stands in for it.
        if (model.isStreamingPlaceholder && !expanded) {
            details = false;
            inlineThinking = trimmedMessageText(message.text).isEmpty();
        }
    }
    // The width is a whole number, since the measured part is rounded up and the padding and
    // limits are whole, so the int casts below cut nothing off. The streaming body and expanded
    // details take the full 260.
    m_bubbleWidth = assistantBubbleWidth(message.text, inlineThinking, details);

    const Qt::Alignment side = assistant ? Qt::AlignLeft : Qt::AlignRight;
    auto* outer = static_cast<QHBoxLayout*>(layout());
    // All spare width goes to the one stretch with factor 1: after the column for the assistant,
    // before it for the user.
    outer->setStretch(0, assistant ? 0 : 1);
    outer->setStretch(2, assistant ? 1 : 0);
    // The column, header, bubble and both lines below get the same fixed width, so wrapped text
    // asks for its height at the width it will really have.
    m_column->parentWidget()->setFixedWidth(int(m_bubbleWidth));
    m_header->setFixedWidth(int(m_bubbleWidth));
    m_author->setText(assistant ? QStringLiteral("Nimbra") : QStringLiteral("You"));
    m_details->setVisible(hasDetails);
    m_details->setText(expanded ? QStringLiteral("Hide detail") : QStringLiteral("Show detail"));
    m_bubble->setFixedWidth(int(m_bubbleWidth));
    // A new style sheet polishes the whole bubble again: set once per author.
    if (m_styledAsAssistant != assistant) {
        m_styledAsAssistant = assistant;
        m_bubble->setStyleSheet(
            assistant ? QStringLiteral("#assistantBubble { background: %1; border: 1px solid %1; "
                                       "border-radius: 12px; }")
                            .arg(assistant_style::css(assistant_style::white(0.06)))
                      : QStringLiteral("#assistantBubble { background: %1; border: 1px solid %2; "
                                       "border-radius: 12px; }")
                            .arg(assistant_style::css(QColor::fromRgbF(0.28f, 0.33f, 0.95f, 0.34f)),
                                 assistant_style::css(assistant_style::white(0.08))));
    }
    // The summary is passed on only when expanded, so an empty optional tells rebuildBody() to
    // leave the details out.
    if (bodyChanged)
        rebuildBody(streaming, inlineThinking, expanded ? summary : std::nullopt);

    // "Checking action..." under a streaming answer that has text but no payload yet.
    const bool checking = model.isStreamingPlaceholder && model.progress &&
                          !model.pendingProposal &&
                          !model.progress->proposedProjectJSONCharacterCount &&
                          model.progress->phase != Phase::generatingProjectJSON &&
                          model.progress->phase != Phase::finalizingResponse &&
                          !trimmedMessageText(message.text).isEmpty();
    // The text must hold more than white space, while the spinner row needs it blank, so the two
    // never show together.
    m_inlineStatus->setVisible(checking);
    m_inlineStatus->setText(QStringLiteral("Checking action..."));
    m_inlineStatus->setFixedWidth(int(m_bubbleWidth));
    m_inlineStatus->setAlignment(side);

    const QString when = projectChatRelativeTimestampText(message.timestamp, model.now);
    std::optional<QString> tokens;
    if (assistant)
        tokens = projectChatMessageTokenText(message.text, message.summary);
    // The token part comes first, joined by " - ", and is left out for the user's messages or when
    // there is no token text. The time is shown in either case.
    m_metadata->setText(tokens ? *tokens + QStringLiteral(" - ") + when : when);
    m_metadata->setFixedWidth(int(m_bubbleWidth));
    m_metadata->setAlignment(side);
}

// Deletes the body at once, not later, so it must not run from a signal of a widget inside the
// bubble. The details button is in the header, outside the bubble, and may lead here.
void AssistantMessageRow::clearBody()
{
    while (QLayoutItem* item = m_bubbleLayout->takeAt(0)) {
        // takeAt() gives up only the layout item; the widget still belongs to the bubble and has
        // to be deleted separately, before the item that points to it.
        delete item->widget();
        delete item;
    }
    // The streaming body was among the deleted widgets. The null makes the next streaming update
    // create a new one instead of writing to a dead object.
    m_streamingBody = nullptr;
}

// Tries the kinds of body in order: streaming, spinner, finished message with a summary, plain
// text. Only the streaming body survives from one call to the next; the others are cleared and
// built again from the stored model.
void AssistantMessageRow::rebuildBody(bool streaming, bool inlineThinking,
                                      const std::optional<ProjectChatMessageSummary>& expanded)
{
    const ProjectChatMessage& message = m_model.message;
    if (streaming && m_model.progress) {
        // A streaming answer changes many times a second: its body stays and is updated.
        if (!m_streamingBody) {
            // Removes what an earlier state left, such as the spinner row, before the streaming
            // body takes its place.
            clearBody();
            m_streamingBody = new AssistantStreamingBody;
            m_bubbleLayout->addWidget(m_streamingBody);
        }
        m_streamingBody->setContent(*m_model.progress, message.text, m_model.now);
        return;
    }
    // Also ends streaming: when the finished answer arrives, the streaming body is deleted here.
    clearBody();
    if (inlineThinking) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(new AssistantSpinner);
        layout->addWidget(assistant_style::label(QStringLiteral("Starting reply"), 11.5,
                                                 QFont::Medium, assistant_style::white(0.66),
                                                 false));
        layout->addStretch(1);
        m_bubbleLayout->addWidget(row);
        return;
    }
    // This branch also serves a collapsed message: without the expanded summary only the trimmed
    // reply is added.
    if (message.summary && !m_model.isStreamingPlaceholder) {
        const QString text = trimmedMessageText(message.text);
        if (expanded) {
            const ProjectChatMessageSummary& summary = *expanded;
            auto* header = new QWidget;
            auto* row = new QHBoxLayout(header);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->addWidget(new AssistantSymbol(QStringLiteral("checkmark.circle.fill"),
                                               QColor::fromRgbF(0.2f, 0.78f, 0.35f, 0.86f),
                                               QSize(14, 14), 12),
                           0, Qt::AlignTop);
            row->addWidget(assistant_style::label(summary.headline, 11.5, QFont::DemiBold,
                                                  assistant_style::white(0.86)),
                           1);
            auto* elapsed =
                assistant_style::label(elapsedClockText(double(summary.elapsedSeconds)), 10,
                                       QFont::Medium, assistant_style::white(0.42), false);
            elapsed->setFont(assistant_style::font(10, QFont::Medium, true));
            row->addWidget(elapsed, 0, Qt::AlignTop);
            m_bubbleLayout->addWidget(header);
            m_bubbleLayout->addWidget(assistant_style::label(
                projectChatApproximateTokenSummary(summary.approximateInputTextTokenCount,
                                                   summary.approximateOutputTokenCount,
                                                   summary.includesPreviewFrame),
                10, QFont::Medium, assistant_style::white(0.58)));
            auto* steps = new QWidget;
            steps->setObjectName(QStringLiteral("assistantSteps"));
            auto* layout = new QVBoxLayout(steps);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(6);
            for (const auto& step : summary.steps) {
                if (!step.isSecondary) {
                    layout->addWidget(assistant_style::label(step.title, 10.5, QFont::DemiBold,
                                                             assistant_style::white(0.84)));
                    continue;
                }
                // A secondary step is indented under the step before it. The transparent symbol
                // only takes up room: the title starts at 8 + 11 + 7 = 26 points, while a main
                // step starts at 0.
                auto* stepWidget = new QWidget;
                auto* stepLayout = new QHBoxLayout(stepWidget);
                stepLayout->setContentsMargins(8, 0, 0, 0);
                stepLayout->setSpacing(7);
                stepLayout->addWidget(
                    new AssistantSymbol(QString(), Qt::transparent, QSize(11, 14), 0), 0,
                    Qt::AlignTop);
                stepLayout->addWidget(assistant_style::label(step.title, 10.25, QFont::Medium,
                                                             assistant_style::white(0.76)),
                                      1);
                layout->addWidget(stepWidget);
            }
            m_bubbleLayout->addWidget(steps);
        }
        // A reply that is blank after trimming adds neither text nor dividing rule, so expanded
        // details aren't followed by an empty block.
        if (!text.isEmpty()) {
            if (expanded)
                m_bubbleLayout->addWidget(assistantRule());
            m_bubbleLayout->addWidget(assistantReplyText(text));
        }
        if (expanded)
            if (const auto footnote = projectChatCompletionFootnote(*expanded)) {
                auto* label = assistant_style::label(*footnote, 10, QFont::Medium,
                                                     assistant_style::white(0.44));
                label->setObjectName(QStringLiteral("assistantFootnote"));
                m_bubbleLayout->addWidget(label);
            }
        return;
    }
    // Reached by messages without a summary and by placeholders that already have text but no
    // streaming body. The text is passed as it stands, not trimmed as in the summary branch.
    m_bubbleLayout->addWidget(assistantReplyText(message.text));
}

} // namespace frambolt
