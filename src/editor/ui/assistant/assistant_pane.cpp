/*
 * Builds the pane's stacked parts once and afterwards brings them up to date from
 * AssistantConversation, which supplies the messages, draft, queue and progress. The
 * conversation's change signal and both timers lead to refresh(), which reads the whole state
 * afresh and needs no details of what changed. Message rows are kept by message id and the action
 * card by a key string, so their widgets survive while the content moves on. User input goes the
 * other way, as commands to the conversation or focus reports to the workspace. Scrolling comes
 * last in a refresh: it compares a signature of the state and queues the move only when that
 * differs.
 */
#include "editor/ui/assistant/assistant_pane.h"
#include "editor/editor_change_follow.h"

#include "cloud/assistant/chat_text.h"
#include "core/clock_text.h"
#include "editor/assistant/assistant_conversation.h"
#include "editor/model/assistant/project_chat_display_texts.h"
#include "editor/ui/assistant/assistant_action_cards.h"
#include "editor/ui/assistant/assistant_composer.h"
#include "editor/ui/assistant/assistant_message_row.h"
#include "editor/ui/assistant/assistant_pane_style.h"
#include "editor/ui/assistant/assistant_widgets.h"
#include "editor/workspace/workspace_controller.h"
#include "core/main_thread_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace frambolt {

// Only references are kept, so the read port, the conversation and the workspace must outlive the
// pane.
AssistantPane::AssistantPane(const EditorReadPort& reads, AssistantConversation& assistant,
                             WorkspaceController& workspace, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_workspace(workspace), m_conversation(assistant)
{
    setObjectName(QStringLiteral("assistantPane"));
    setMinimumWidth(300);
    // Without this attribute a QWidget subclass does not paint the background and border that its
    // style sheet gives it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#assistantPane { background: %1; border: 1px solid %2; }")
                      .arg(assistant_style::css(QColor::fromRgbF(0.09f, 0.095f, 0.105f, 1)),
                           assistant_style::css(assistant_style::white(0.08))));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(buildAccessCard());
    // The stretch gives the transcript all spare height; the cards and the composer keep the
    // height they ask for.
    layout->addWidget(buildTranscript(), 1);
    // Action card.
    m_actionHolder = new QWidget;
    m_actionLayout = new QVBoxLayout(m_actionHolder);
    m_actionLayout->setContentsMargins(0, 0, 0, 0);
    m_actionLayout->setSpacing(0);
    layout->addWidget(m_actionHolder);

    layout->addWidget(assistantRule());
    m_composer = new AssistantComposer;
    layout->addWidget(m_composer);
    // The conversation holds the draft: edits go there, and refreshComposer() writes the stored
    // text back into the composer.
    connect(m_composer, &AssistantComposer::draftEdited, &m_conversation,
            &AssistantConversation::setDraft);
    connect(m_composer, &AssistantComposer::submitted, &m_conversation,
            &AssistantConversation::submit);
    // Reports only a difference. When the field gets its focus because the workspace asked for it,
    // the state already matches and nothing is sent back.
    connect(m_composer, &AssistantComposer::fieldFocusChanged, this, [this](bool focused) {
        if (m_workspace.state().isProjectChatFieldFocused != focused)
            m_workspace.focus().setProjectChatFieldFocused(focused);
    });

    connect(&m_conversation, &AssistantConversation::changed, this, &AssistantPane::refresh);
    // The check for existing focus keeps later editor changes from setting the focus again while
    // the user types, and a hidden pane does not claim it.
    followEditorChanges(m_reads, EditorChange::everythingButTime(), this, [this] {
        // The editor asks for the field's focus when the pane opens.
        if (m_workspace.state().isProjectChatFieldFocused && isVisible() &&
            !m_composer->field()->hasFocus())
            m_composer->field()->setFocus(Qt::OtherFocusReason);
    });
    // Only the interval is set here; refresh() starts and stops this timer as requests begin and
    // end.
    m_liveTick.setInterval(1000);
    connect(&m_liveTick, &QTimer::timeout, this, &AssistantPane::refresh);
    // The relative times ("2 min ago") move on only while the pane is shown.
    m_minuteTick.setInterval(60'000);
    connect(&m_minuteTick, &QTimer::timeout, this, &AssistantPane::refresh);
    // Must come after all parts are built, because the refresh methods use their widgets without
    // null checks. It also starts the live tick if a request is already running.
    refresh();
}

// The access card: why the assistant cannot answer yet, and the key field.
QWidget* AssistantPane::buildAccessCard()
{
    // The holder carries the outer margins and is what gets hidden. Hiding just the card inside it
    // would leave an empty strip of 14 + 10 pixels above the transcript.
    auto* accessHolder = new QWidget;
    auto* accessLayout = new QVBoxLayout(accessHolder);
    accessLayout->setContentsMargins(16, 14, 16, 10);
    m_accessCard = new QWidget;
    m_accessCard->setObjectName(QStringLiteral("assistantAccessCard"));
    m_accessCard->setAttribute(Qt::WA_StyledBackground);
    m_accessCard->setStyleSheet(
        assistant_style::cardStyleSheet(QStringLiteral("assistantAccessCard"), 12, 0.18, 0.08));
    auto* card = new QVBoxLayout(m_accessCard);
    card->setContentsMargins(12, 12, 12, 12);
    card->setSpacing(10);
    m_accessTitle = assistant_style::label(QString(), 11.5, QFont::DemiBold,
                                           assistant_style::white(0.86), false);
    m_accessTitle->setObjectName(QStringLiteral("assistantAccessTitle"));
    m_accessMessage =
        assistant_style::label(QString(), 10.5, QFont::Medium, assistant_style::white(0.58));
    m_accessMessage->setObjectName(QStringLiteral("assistantAccessMessage"));
    m_keyField = new QLineEdit;
    m_keyField->setObjectName(QStringLiteral("assistantKeyField"));
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setPlaceholderText(QStringLiteral("OpenAI API key"));
    m_keyField->setFont(assistant_style::font(11.5, QFont::Medium, true));
    m_keyField->setFixedHeight(32);
    m_keyField->setStyleSheet(QStringLiteral("#assistantKeyField { color: %1; background: %2; "
                                             "border: 1px solid %3; border-radius: 8px; "
                                             "padding: 0 10px; }")
                                  .arg(assistant_style::css(assistant_style::white(0.92)),
                                       assistant_style::css(QColor::fromRgbF(0, 0, 0, 0.22f)),
                                       assistant_style::css(assistant_style::white(0.08))));
    // The key is stored once it is complete, never one keystroke at a time.
    connect(m_keyField, &QLineEdit::editingFinished, this, [this] {
        // Return and loss of focus both end the editing, so this also runs when the user merely
        // leaves an empty field. Trimming drops spaces or line ends picked up by pasting.
        const QString key = m_keyField->text().trimmed();
        if (key.isEmpty())
            return;
        // Cleared before the key is handed over: if the signal comes a second time, for example
        // when the field is hidden and loses focus, the check above finds it empty and stops.
        m_keyField->clear();
        m_conversation.setOpenAIAPIKey(key);
    });
    card->addWidget(m_accessTitle);
    card->addWidget(m_accessMessage);
    card->addWidget(m_keyField);
    accessLayout->addWidget(m_accessCard);
    // refreshAccessCard() reads the holder back from this property. It is stored as QObject*, and
    // must be read as that same type before the cast to QWidget.
    m_accessCard->setProperty("holder", QVariant::fromValue<QObject*>(accessHolder));

    return accessHolder;
}

// The transcript: the card shown while it is empty, the messages, the working row.
QWidget* AssistantPane::buildTranscript()
{
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("assistantTranscript"));
    // The content takes the width of the viewport, so labels wrap to it; with the horizontal bar
    // off there is no other way to reach wider text.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("assistantTranscriptContent"));
    content->setStyleSheet(
        QStringLiteral("#assistantTranscriptContent { background: transparent; }"));
    // The order in this layout matters: the empty card at index 0, then the message rows, the
    // working row and the stretch. refreshTranscript() counts its rows from 1 on that basis, so a
    // widget added above them would shift every index.
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(16, 14, 16, 14);
    m_list->setSpacing(12);
    m_emptyCard = new QWidget;
    m_emptyCard->setObjectName(QStringLiteral("assistantEmptyCard"));
    m_emptyCard->setAttribute(Qt::WA_StyledBackground);
    m_emptyCard->setStyleSheet(QStringLiteral("#assistantEmptyCard { background: %1; "
                                              "border-radius: 12px; }")
                                   .arg(assistant_style::css(assistant_style::white(0.04))));
    auto* empty = new QVBoxLayout(m_emptyCard);
    empty->setContentsMargins(14, 14, 14, 14);
    empty->setSpacing(8);
    empty->addWidget(assistant_style::label(QStringLiteral("Ask Nimbra"), 12, QFont::DemiBold,
                                            assistant_style::white(0.88)));
    auto* intro =
        assistant_style::label(QString(), 11, QFont::Medium, assistant_style::white(0.56));
    // label() sets plain text, which would show the code tags literally.
    intro->setTextFormat(Qt::RichText);
    intro->setText(QStringLiteral(
        "Nimbra sees the live <code>.zel</code> JSON, the current selection, and the active media "
        "frame. Ask for explanations, troubleshooting, or concrete video edits. When a change is "
        "needed, Nimbra will propose an action for your confirmation."));
    empty->addWidget(intro);
    m_list->addWidget(m_emptyCard);
    m_workingRow = new QWidget;
    m_workingRow->setObjectName(QStringLiteral("assistantWorkingRow"));
    auto* working = new QHBoxLayout(m_workingRow);
    working->setContentsMargins(14, 10, 14, 10);
    working->setSpacing(8);
    working->addWidget(new AssistantSpinner);
    m_workingText =
        assistant_style::label(QString(), 11, QFont::Medium, assistant_style::white(0.66), false);
    m_workingText->setObjectName(QStringLiteral("assistantWorkingText"));
    working->addWidget(m_workingText);
    working->addStretch(1);
    m_workingElapsed =
        assistant_style::label(QString(), 10, QFont::Medium, assistant_style::white(0.42), false);
    // label() always takes the general font, so the fixed-width one is set afterwards; equal digit
    // widths keep the clock from shifting as it counts.
    m_workingElapsed->setFont(assistant_style::font(10, QFont::Medium, true));
    working->addWidget(m_workingElapsed);
    m_list->addWidget(m_workingRow);
    // Takes up the rest of the height when the transcript is short, which keeps the messages at
    // the top.
    m_list->addStretch(1);
    m_scroll->setWidget(content);

    return m_scroll;
}

// Clearing the signature after the refresh forces a scroll to the newest message each time the
// pane is shown, even when nothing changed while it was hidden. A cleared signature cannot match,
// since a real one always contains the colons that join its six parts.
void AssistantPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_minuteTick.start();
    refresh();
    m_scrollSignature.clear();
    scrollToBottomIfMoved();
}

void AssistantPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The live tick is left alone: it depends on whether a request runs, not on visibility.
    m_minuteTick.stop();
}

// Walks the messages and not m_rows, because the map is sorted by id and not by position in the
// transcript. A message that has no row yet, because no refresh has run since it arrived, is left
// out.
std::vector<AssistantMessageRow*> AssistantPane::rows() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::vector<AssistantMessageRow*> rows;
    for (const ProjectChatMessage& message : m_conversation.messages())
        if (auto found = m_rows.find(message.id); found != m_rows.end())
            rows.push_back(found->second);
    return rows;
}

void AssistantPane::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    refreshAccessCard();
    refreshTranscript();
    refreshActionCard();
    refreshComposer();
    // Starting a running QTimer begins its interval anew. Without the isActive() check, changes
    // arriving every 300 ms would keep putting off the one-second tick.
    if (m_conversation.isSending() && !m_liveTick.isActive())
        m_liveTick.start();
    else if (!m_conversation.isSending())
        m_liveTick.stop();
    scrollToBottomIfMoved();
}

void AssistantPane::refreshAccessCard()
{
    // When the card is not needed the texts keep their last values, which are set again before it
    // next appears.
    const ProjectChatAccessFacts facts = m_conversation.accessFacts();
    const bool shown = projectChatShowsAccessCard(facts);
    auto* holder = qobject_cast<QWidget*>(m_accessCard->property("holder").value<QObject*>());
    holder->setVisible(shown);
    if (!shown)
        return;
    m_accessTitle->setText(facts.needsLocalKeyFallback ? QStringLiteral("Nimbra Fallback")
                                                       : QStringLiteral("Nimbra"));
    m_accessMessage->setText(projectChatAccessCardMessage(facts));
    // With a key already stored the card can still show, but then only as title and message.
    m_keyField->setVisible(!facts.hasKey);
}

// Brings the rows in line with the message list in two passes, first removing and then creating,
// placing and updating. Rows are matched by id alone, so a message whose text changes keeps its
// widget.
void AssistantPane::refreshTranscript()
{
    const auto& messages = m_conversation.messages();
    const QDateTime now = m_conversation.now();
    m_emptyCard->setVisible(messages.empty());

    // Rows of messages that are gone go; new ones are inserted before the working row.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        const bool alive =
            std::any_of(messages.begin(), messages.end(),
                        [&](const ProjectChatMessage& m) { return m.id == it->first; });
        if (!alive) {
            // Deleting the widget also takes it out of the layout, so the indices used below count
            // only living rows.
            delete it->second;
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    int index = 1; // after the empty-state card
    for (const ProjectChatMessage& message : messages) {
        // A new id gets a null entry here, and the reference lets the assignment below fill that
        // entry in the map.
        AssistantMessageRow*& row = m_rows[message.id];
        if (!row) {
            // The callback outlives this loop, so it captures a copy of the id and not the
            // reference into the message list.
            const QUuid id = message.id;
            row = new AssistantMessageRow([this, id] { m_conversation.toggleExpanded(id); });
        }
        // indexOf() gives -1 for a new row, so creation and moving share this branch. With rows A
        // and B at 1 and 2 and a new message X in front, X goes in at 1, which pushes A to 2 and B
        // to 3; both then match and are not touched. Inserting also makes the content widget the
        // row's parent.
        if (m_list->indexOf(row) != index) {
            m_list->removeWidget(row);
            m_list->insertWidget(index, row);
        }
        ++index;
        AssistantMessageRowModel model;
        model.message = message;
        // All three conditions must hold, so the row stops being live as soon as sending ends,
        // even if its id is still reported as the streaming one.
        model.isStreamingPlaceholder = message.author == ProjectChatAuthor::assistant &&
                                       m_conversation.isSending() &&
                                       m_conversation.streamingMessageID() == message.id;
        // Progress goes to the live row alone; the models of the other rows do not vary with it.
        if (model.isStreamingPlaceholder)
            model.progress = m_conversation.progress();
        model.isExpanded = m_conversation.isExpanded(message.id);
        model.pendingProposal = m_conversation.pendingProposal().has_value();
        // Only a live bubble follows the second; the others follow the minute.
        model.now =
            model.isStreamingPlaceholder ? now : now.addSecs(-(message.timestamp.secsTo(now) % 60));
        // For a finished message 130 seconds old, 130 % 60 = 10 seconds are taken off now, so the
        // row sees an age of 120 seconds until the real age reaches 180.
        row->setModel(model);
    }

    // Covers the time between sending and the first streamed message. Once a streaming id exists,
    // that message's own bubble shows the progress.
    const bool working = m_conversation.isSending() && !m_conversation.streamingMessageID();
    m_workingRow->setVisible(working);
    if (working) {
        const auto& progress = m_conversation.progress();
        m_workingText->setText(projectChatPendingStatusText(progress));
        m_workingElapsed->setVisible(progress.has_value());
        // Division cuts to whole seconds, so 2999 ms counts as 2, and a start time later than now
        // counts as 0 and not as a negative time.
        if (progress)
            m_workingElapsed->setText(elapsedClockText(
                double(std::max<qint64>(progress->startedAt.msecsTo(now) / 1000, 0))));
    }
}

// Shows one card at most. A key names the card that belongs on screen, and widgets are replaced
// only when that key changes.
void AssistantPane::refreshActionCard()
{
    const auto& proposal = m_conversation.pendingProposal();
    const auto& progress = m_conversation.progress();
    QString key;
    std::function<QWidget*()> build;
    const QDateTime now = m_conversation.now();
    // The last operand asks whether a character count is present, not whether it is above zero, so
    // a count of 0 also brings up the card. A proposal that is already pending rules loading out;
    // during a request neither card is then shown.
    const bool loading =
        m_conversation.isSending() && !proposal && progress &&
        progress->phase != OpenAIProjectChatProgressPhase::preparingContext &&
        (progress->phase == OpenAIProjectChatProgressPhase::generatingProjectJSON ||
         progress->proposedProjectJSONCharacterCount);
    if (!m_conversation.isSending() && proposal) {
        // The validation message is part of the key, so the same proposal is rebuilt when its
        // validation result changes.
        key = QStringLiteral("proposal:") + proposal->id.toString() +
              proposal->validationMessage.value_or(QString());
        build = [this, p = *proposal] { return assistantProposalCard(p, m_conversation); };
    } else if (loading) {
        // One loading card for the whole payload; its labels follow the progress.
        key = QStringLiteral("loading");
        build = [this] { return m_loadingCard = new AssistantProposalLoadingCard; };
    }
    // While a request runs this method is called at least once a second; comparing keys spares the
    // card from being replaced each time.
    if (key != m_actionKey) {
        m_actionKey = key;
        // Reset before the old widgets go, so that the pointer never refers to a card due for
        // deletion. build() sets it again when the new card is a loading card.
        m_loadingCard = nullptr;
        while (QLayoutItem* item = m_actionLayout->takeAt(0)) {
            // A layout item does not own its widget, so each is disposed of separately.
            // deleteLater() lets a click handler inside the old card finish if that click caused
            // the change.
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        m_actionHolder->setVisible(bool(build));
        if (build) {
            m_actionLayout->addWidget(assistantRule());
            auto* padded = new QWidget;
            auto* paddedLayout = new QVBoxLayout(padded);
            paddedLayout->setContentsMargins(16, 12, 16, 12);
            paddedLayout->addWidget(build());
            m_actionLayout->addWidget(padded);
        }
    }
    // Outside the key check on purpose: the key stays the same for the whole loading time while
    // the numbers move on. The loading condition already guarantees that progress has a value.
    if (loading && m_loadingCard)
        m_loadingCard->setProgress(*progress, now);
}

void AssistantPane::refreshComposer()
{
    const auto& status = m_conversation.statusMessage();
    // Only a status marked as an error reaches the composer; other status messages count as empty
    // here.
    const QString error = status && m_conversation.statusIsError() ? *status : QString();
    const int queued = int(m_conversation.queuedRequests().size());
    m_composer->setStatus(error, queued > 0 ? projectChatQueueStatusText(queued) : QString());
    m_composer->setDraft(m_conversation.draft());
    const ProjectChatAccessFacts facts = m_conversation.accessFacts();
    // A blank draft cannot be sent, and either a usable backend or a key is needed. The queue
    // limit applies only during a request: with the queue full, sending is disabled while one runs
    // and allowed when none does.
    const bool sendable =
        !chat_text::trimmed(m_conversation.draft()).isEmpty() &&
        (facts.backendUsable() || facts.hasKey) &&
        (queued < kProjectChatMaximumQueuedRequests || !m_conversation.isSending());
    m_composer->setSendEnabled(sendable);
}

// Sums up what should pull the view to the end. The counts are divided into coarse steps, so that
// a growing answer scrolls now and then and not at every few characters.
QString AssistantPane::scrollSignature() const
{
    const auto& messages = m_conversation.messages();
    const auto& progress = m_conversation.progress();
    QStringList parts;
    parts << (messages.empty() ? QStringLiteral("none")
                               : messages.back().id.toString(QUuid::WithoutBraces));
    // A last message growing from 150 to 159 characters stays at step 0; the 160th makes it 1 and
    // triggers a scroll.
    parts << QString::number(
        messages.empty() ? 0 : chat_text::characterCount(messages.back().text) / 160);
    parts << (m_conversation.isSending() ? QStringLiteral("true") : QStringLiteral("false"));
    // The word for absent progress keeps that state apart from a phase whose number is 0.
    parts << (progress ? QString::number(int(progress->phase)) : QStringLiteral("none"));
    parts << QString::number(progress ? progress->rawOutputCharacterCount / 256 : 0);
    parts << QString::number(
        progress ? progress->proposedProjectJSONCharacterCount.value_or(0) / 512 : 0);
    return parts.join(QLatin1Char(':'));
}

void AssistantPane::scrollToBottomIfMoved()
{
    const QString signature = scrollSignature();
    // An unchanged signature leaves the view where the reader put it, so the timer ticks do not
    // drag it down.
    if (signature == m_scrollSignature)
        return;
    m_scrollSignature = signature;
    // After the layout of this change.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The maximum is read inside the queued call because the scroll range still has its
            // old value when the labels have just changed. With the pane as context object, the
            // call is dropped if the pane is destroyed first.
            m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
        },
        Qt::QueuedConnection);
}

} // namespace frambolt
