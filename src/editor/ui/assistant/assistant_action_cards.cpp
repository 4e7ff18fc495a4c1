/*
 * Builds two cards about a proposed action: one that reports progress and one that asks for a
 * decision. The loading card is a lasting widget whose labels setProgress() rewrites in place,
 * while the proposal card is a snapshot made by one function call, with no means of updating it
 * afterwards. Clicks on the proposal card are passed to the conversation, which the card neither
 * owns nor keeps alive. Both cards use the same margins and style sheet settings, so a change to
 * one look belongs in both places.
 */
#include "editor/ui/assistant/assistant_action_cards.h"

#include "core/clock_text.h"
#include "editor/assistant/assistant_conversation.h"
#include "editor/model/assistant/project_chat_display_texts.h"
#include "editor/ui/assistant/assistant_pane_style.h"
#include "editor/ui/assistant/assistant_widgets.h"
#include "core/main_thread_check.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// Hands back two things: the card, which has no parent yet and is the caller's to place, and,
// through the reference, the layout that the card owns. The same name goes to the object and to
// the style sheet builder, so change both together.
QWidget* cardFrame(const QString& name, QVBoxLayout*& layout)
{
    auto* card = new QWidget;
    card->setObjectName(name);
    // The attribute makes Qt draw the style sheet's background and border on a widget that has no
    // paint code of its own.
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(assistant_style::cardStyleSheet(name, 12, 0.18, 0.08));
    layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    return card;
}

QPushButton* cardButton(const QString& text, const QString& name, bool prominent)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setFont(assistant_style::font(10.5, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    // Prominence changes only the enabled fill. The disabled colours are common to both kinds, so
    // a disabled Confirm loses its indigo and looks like any other disabled button.
    const QColor fill =
        prominent ? QColor::fromRgbF(0.35f, 0.34f, 0.84f, 1) : assistant_style::white(0.10);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                       "border-radius: 6px; padding: 3px 10px; } QPushButton:disabled { color: "
                       "%4; background: %5; }")
            .arg(assistant_style::css(assistant_style::white(0.94)), assistant_style::css(fill),
                 assistant_style::css(assistant_style::white(0.10)),
                 assistant_style::css(assistant_style::white(0.40)),
                 assistant_style::css(assistant_style::white(0.06))));
    return button;
}

} // namespace

AssistantProposalLoadingCard::AssistantProposalLoadingCard(QWidget* parent) : QWidget(parent)
{
    const QString name = QStringLiteral("assistantLoadingCard");
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(assistant_style::cardStyleSheet(name, 12, 0.18, 0.08));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new AssistantSpinner);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(assistant_style::label(QStringLiteral("Nimbra is preparing the action"), 11.5,
                                             QFont::DemiBold, assistant_style::white(0.90), false));
    // The phase, elapsed and token labels start empty and stay so until the first setProgress().
    m_phase =
        assistant_style::label(QString(), 11, QFont::Medium, assistant_style::white(0.62), false);
    m_phase->setObjectName(QStringLiteral("assistantLoadingPhase"));
    titles->addWidget(m_phase);
    row->addLayout(titles);
    row->addStretch(1);
    m_elapsed =
        assistant_style::label(QString(), 10, QFont::Medium, assistant_style::white(0.42), false);
    m_elapsed->setFont(assistant_style::font(10, QFont::Medium, true));
    row->addWidget(m_elapsed);
    layout->addLayout(row);
    m_tokens = assistant_style::label(QString(), 10, QFont::Medium, assistant_style::white(0.46));
    layout->addWidget(m_tokens);
}

void AssistantProposalLoadingCard::setProgress(const ProjectChatProgressSnapshot& progress,
                                               const QDateTime& now)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_phase->setText(projectChatProgressPhaseTitle(progress));
    // Whole seconds, rounded down: 65,900 ms counts as 65. A clock that reads earlier than the
    // start gives a negative span, which is raised to 0 so the card can't show a negative time.
    m_elapsed->setText(
        elapsedClockText(double(std::max<qint64>(progress.startedAt.msecsTo(now) / 1000, 0))));
    m_tokens->setText(projectChatApproximateTokenSummary(progress));
}

QWidget* assistantProposalCard(const ProjectChatProposal& proposal,
                               AssistantConversation& conversation)
{
    QVBoxLayout* layout = nullptr;
    QWidget* card = cardFrame(QStringLiteral("assistantProposalCard"), layout);
    // One flag decides the badge's text and colour, the colour of the validation message and
    // whether Confirm can be pressed, so these can't disagree. Review and Dismiss stay usable
    // either way.
    const bool ready = proposal.isApplicable();
    // The pane is 300 points wide at least: the title wraps beside the badge, the summary
    // takes the card's whole width below them.
    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(assistant_style::label(QStringLiteral("Nimbra proposes this action"), 11.5,
                                            QFont::DemiBold, assistant_style::white(0.90)),
                     1);
    auto* badge = assistant_style::label(ready ? QStringLiteral("Ready To Confirm")
                                               : QStringLiteral("Needs Fix"),
                                         10, QFont::DemiBold,
                                         ready ? QColor::fromRgbF(0.2f, 0.78f, 0.35f, 0.88f)
                                               : QColor::fromRgbF(1.0f, 0.27f, 0.23f, 0.90f),
                                         false);
    badge->setObjectName(QStringLiteral("assistantProposalBadge"));
    title->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(title);
    auto* summary =
        assistant_style::label(proposal.summary, 11, QFont::Medium, assistant_style::white(0.64));
    summary->setObjectName(QStringLiteral("assistantProposalSummary"));
    layout->addWidget(summary);
    // The message is optional and independent of the flag: an applicable proposal can carry one
    // too, shown in muted white instead of red.
    if (proposal.validationMessage) {
        auto* message = assistant_style::label(*proposal.validationMessage, 10.5, QFont::Medium,
                                               ready ? assistant_style::white(0.56)
                                                     : QColor::fromRgbF(1.0f, 0.27f, 0.23f, 0.84f));
        message->setObjectName(QStringLiteral("assistantProposalValidation"));
        layout->addWidget(message);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The card can outlive the conversation, so each click handler tests this guarded pointer
    // before using it.
    QPointer<AssistantConversation> target(&conversation);
    auto* review =
        cardButton(QStringLiteral("Review .zel"), QStringLiteral("assistantReview"), false);
    // Captures a copy of the proposal, because the reference passed in need not live until the
    // click. With the card as context object, the connection ends when the card is destroyed.
    QObject::connect(review, &QPushButton::clicked, card, [target, proposal] {
        if (target)
            target->reviewProposal(proposal);
    });
    auto* dismiss =
        cardButton(QStringLiteral("Dismiss"), QStringLiteral("assistantDismiss"), false);
    // Queued: the card is rebuilt by what the action changes.
    QObject::connect(dismiss, &QPushButton::clicked, card, [target] {
        // The queued call runs after the click handler has returned, so the button isn't deleted
        // while it is still emitting. The conversation is the context object: if it goes away
        // first, Qt drops the call, and the inner lambda needs no test of its own.
        if (target)
            QMetaObject::invokeMethod(
                target, [target] { target->dismissProposal(); }, Qt::QueuedConnection);
    });
    auto* confirm =
        cardButton(QStringLiteral("Confirm Action"), QStringLiteral("assistantConfirm"), true);
    confirm->setEnabled(ready);
    QObject::connect(confirm, &QPushButton::clicked, card, [target] {
        if (target)
            QMetaObject::invokeMethod(
                target, [target] { target->confirmProposal(); }, Qt::QueuedConnection);
    });
    // Review and Dismiss share a row; Confirm, the card's main action, takes the next one
    // whole, so no label is cut at the pane's narrowest.
    buttons->addWidget(review, 1);
    buttons->addWidget(dismiss, 1);
    // The buttons get their parent only here, when the nested layout joins the one installed on
    // the card.
    layout->addLayout(buttons);
    layout->addWidget(confirm);
    return card;
}

} // namespace frambolt
