/*
 * Shows an answer while it is being produced, from progress snapshots passed to setContent(). The
 * constructor creates the fixed sections once, and each update sets their texts and hides what
 * does not apply, so the widgets stay in place. Only the step rows are made anew, by setSteps(),
 * and only when they differ. The live draft and the step list exclude each other, and the
 * preparing phase leaves nothing but the header.
 */
#include "editor/ui/assistant/assistant_streaming_body.h"

#include "cloud/assistant/chat_text.h"
#include "core/clock_text.h"
#include "editor/ui/assistant/assistant_pane_style.h"
#include "editor/ui/assistant/assistant_widgets.h"
#include "core/main_thread_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace frambolt {

namespace {

using Phase = OpenAIProjectChatProgressPhase;

// The first matching case picks the symbol, so a secondary step gets none even when it is current.
// A completed main step without the check gets a dot slightly brighter than that of an open step.
QWidget* stepRow(const ProjectChatProgressStepItem& item, bool showsCompletedCheck)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(item.isSecondary ? 8 : 0, 0, 0, 0);
    layout->setSpacing(7);
    // The transparent symbol has the same 11 by 14 size as the others and serves as a spacer, so
    // the text of secondary steps lines up with the main ones, apart from their 8 pixel indent.
    if (item.isSecondary)
        layout->addWidget(new AssistantSymbol(QString(), Qt::transparent, QSize(11, 14), 0), 0,
                          Qt::AlignTop);
    else if (item.isCurrent)
        layout->addWidget(new AssistantSymbol(QStringLiteral("sparkles"),
                                              assistant_style::white(0.84), QSize(11, 14), 9.5),
                          0, Qt::AlignTop);
    else if (showsCompletedCheck)
        layout->addWidget(new AssistantSymbol(QStringLiteral("checkmark.circle.fill"),
                                              QColor::fromRgbF(0.2f, 0.78f, 0.35f, 0.84f),
                                              QSize(11, 14), 9.5),
                          0, Qt::AlignTop);
    else
        layout->addWidget(
            new AssistantSymbol(QStringLiteral("-dot"),
                                assistant_style::white(item.isCompleted ? 0.14 : 0.08),
                                QSize(11, 14), 5.5),
            0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(item.isCurrent && item.detail ? 2 : 0);
    const bool strong = item.isCompleted || item.isCurrent;
    texts->addWidget(
        assistant_style::label(item.title, item.isSecondary ? 10.25 : 10.5,
                               item.isCurrent ? QFont::DemiBold : QFont::Medium,
                               assistant_style::white(item.isSecondary ? (strong ? 0.72 : 0.40)
                                                                       : (strong ? 0.82 : 0.50))));
    // Only the current step shows its detail, so the line disappears once the step is done.
    if (item.isCurrent && item.detail)
        texts->addWidget(
            assistant_style::label(*item.detail, 9.5, QFont::Medium, assistant_style::white(0.44)));
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

QLabel* assistantReplyText(const QString& text)
{
    auto* label = assistant_style::label(text, 11.5, QFont::Medium, assistant_style::white(0.90));
    label->setObjectName(QStringLiteral("assistantMessageText"));
    // Labels are not selectable by default; this lets the reader mark and copy parts of the reply.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

AssistantStreamingBody::AssistantStreamingBody(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("assistantStreamingBody"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10); // the bubble's own spacing: hidden parts take none

    // A phase title longer than the bubble wraps beside the spinner and the clock.
    auto* header = new QWidget;
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(8);
    headerLayout->addWidget(new AssistantSpinner, 0, Qt::AlignTop);
    m_title =
        assistant_style::label(QString(), 11.5, QFont::DemiBold, assistant_style::white(0.86));
    m_title->setObjectName(QStringLiteral("assistantPhaseTitle"));
    headerLayout->addWidget(m_title, 1);
    m_elapsed =
        assistant_style::label(QString(), 10, QFont::Medium, assistant_style::white(0.42), false);
    m_elapsed->setFont(assistant_style::font(10, QFont::Medium, true));
    m_elapsed->setObjectName(QStringLiteral("assistantElapsed"));
    headerLayout->addWidget(m_elapsed, 0, Qt::AlignTop);
    layout->addWidget(header);

    m_tokens = assistant_style::label(QString(), 10, QFont::Medium, assistant_style::white(0.58));
    m_tokens->setObjectName(QStringLiteral("assistantTokenLine"));
    layout->addWidget(m_tokens);

    m_draftSection = new QWidget;
    auto* draftLayout = new QVBoxLayout(m_draftSection);
    draftLayout->setContentsMargins(0, 2, 0, 0);
    draftLayout->setSpacing(5);
    draftLayout->addWidget(assistant_style::label(QStringLiteral("LIVE UPDATE DRAFT"), 9.5,
                                                  QFont::DemiBold, assistant_style::white(0.46),
                                                  false));
    m_draft = new AssistantLiveDraftView;
    draftLayout->addWidget(m_draft);
    layout->addWidget(m_draftSection);

    m_steps = new QWidget;
    m_steps->setObjectName(QStringLiteral("assistantSteps"));
    m_stepsLayout = new QVBoxLayout(m_steps);
    m_stepsLayout->setContentsMargins(0, 0, 0, 0);
    m_stepsLayout->setSpacing(6);
    layout->addWidget(m_steps);

    m_rule = assistantRule();
    layout->addWidget(m_rule);
    m_text = assistantReplyText(QString());
    layout->addWidget(m_text);
    m_footnote = assistant_style::label(QString(), 10, QFont::Medium, assistant_style::white(0.44));
    m_footnote->setObjectName(QStringLiteral("assistantFootnote"));
    layout->addWidget(m_footnote);
}

// The caller passes the time in, so the clock and the step items of one update are based on the
// same moment.
void AssistantStreamingBody::setContent(const ProjectChatProgressSnapshot& progress,
                                        const QString& text, const QDateTime& now)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_title->setText(projectChatProgressPhaseTitle(progress));
    // Whole seconds, never below zero: 61500 ms counts as 61, and a start later than now as 0.
    m_elapsed->setText(
        elapsedClockText(double(std::max<qint64>(progress.startedAt.msecsTo(now) / 1000, 0))));

    // The request-type phase shows the header alone.
    const bool past = progress.phase != Phase::preparingContext;
    m_tokens->setVisible(past);
    if (past)
        m_tokens->setText(projectChatApproximateTokenSummary(progress));

    // The preview is dereferenced below without a check of its own, so projectChatShowsLiveDraft()
    // may be true only for a snapshot that has one.
    const bool draft = past && projectChatShowsLiveDraft(progress);
    m_draftSection->setVisible(draft);
    if (draft)
        m_draft->setDraft(*progress.proposedProjectJSONPreview);

    // Stays empty in the preparing phase and while the draft shows; setSteps() then removes the
    // rows left from earlier updates.
    std::vector<ProjectChatProgressStepItem> items;
    if (past && !draft)
        items = projectChatStreamingVisibleStepItems(progress, now);
    QString lastCompleted;
    // Searches from the end for the newest completed main step, the only one that gets the check
    // symbol. With main steps A and B completed and C current, that is B; completed secondary
    // steps after B are passed over.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (!it->isSecondary && it->isCompleted) {
            lastCompleted = it->id;
            break;
        }
    // Has to come before the next line, which moves the items away.
    m_steps->setVisible(!items.empty());
    setSteps(std::move(items), lastCompleted);

    // Text that is only white space counts as none, which hides the rule along with the label, so
    // no line is left without text below it.
    const QString trimmed = past ? chat_text::trimmed(text).toString() : QString();
    m_rule->setVisible(!trimmed.isEmpty());
    m_text->setVisible(!trimmed.isEmpty());
    if (!trimmed.isEmpty())
        m_text->setText(trimmed);

    const std::optional<QString> footnote =
        past ? projectChatProgressFootnote(progress) : std::nullopt;
    // Hidden parts keep their old text, which is replaced before they are shown again.
    m_footnote->setVisible(footnote.has_value());
    if (footnote)
        m_footnote->setText(*footnote);
}

void AssistantStreamingBody::setSteps(std::vector<ProjectChatProgressStepItem> items,
                                      const QString& lastCompleted)
{
    // Updates can come every second, mostly with the same steps; without this comparison all rows
    // would be destroyed and rebuilt each time.
    if (items == m_stepItems && lastCompleted == m_lastCompletedStep)
        return;
    while (QLayoutItem* item = m_stepsLayout->takeAt(0)) {
        // takeAt() hands over the item but leaves the widget alive under its parent, so both are
        // deleted here.
        delete item->widget();
        delete item;
    }
    // The check goes by id, so the ids within one list need to be distinct for a single row to get
    // it.
    for (const auto& item : items)
        m_stepsLayout->addWidget(stepRow(item, item.id == lastCompleted));
    // Moved only now, after the rows have been built from the list; the next call compares against
    // it.
    m_stepItems = std::move(items);
    m_lastCompletedStep = lastCompleted;
}

} // namespace frambolt
