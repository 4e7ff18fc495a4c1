/*
 * Builds the usage window once and afterwards only rewrites texts, rows and visibility. Showing
 * the window or pressing the button calls the feed, the feed emits changed(), and render() reads
 * feed and session anew. Below the summary card exactly one of four parts is visible at a time:
 * the unconfigured text, the error banner, the list or the empty text.
 */
#include "app/windows/account/ai_usage_log_window.h"

#include "app/windows/account/ai_usage_log_feed.h"
#include "app/windows/account/ai_usage_log_list.h"
#include "app/model/account/account_session.h"
#include "app/model/account/account_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// A plain frame whose stylesheet background is the line: white at 20 of 255, about 8 %.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,20);"));
    return line;
}

// Builds a title over an empty value label and hands that label back through `value`, so render()
// can fill it later. The box stays its parent.
QWidget* pill(const QString& title, QLabel*& value, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("pill"));
    // The object name limits the rule to the box. Labels are QFrames too, so a plain QFrame
    // selector would give them the same background.
    box->setStyleSheet(
        QStringLiteral("QFrame#pill { background: rgba(0,0,0,46); border-radius: 8px; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(3);
    column->addWidget(accountui::text(title.toUpper(), 10, QFont::DemiBold, 0.45, box));
    value = accountui::text({}, 12, QFont::Medium, 0.86, box);
    value->setWordWrap(true);
    column->addWidget(value);
    return box;
}

} // namespace

// The feed and the row model are children of the view and are deleted with it.
FramboltAIUsageLogWindowView::FramboltAIUsageLogWindowView(AIUsageRecording& recording,
                                                           AIUsageObservation& usage,
                                                           AccountSession& session, QWidget* parent)
    : AccountWindowBackground(0.24, 0.312, parent), m_account(session),
      m_feed(new AIUsageLogFeed(recording, usage, session, this)),
      m_rows(new AIUsageLogListModel(this))
{
    setObjectName(QStringLiteral("frambolt.aiUsageLog"));
    setFixedSize(windowSize);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 16, 0);
    headerRow->setSpacing(12);
    headerRow->addSpacing(trafficLightsLeadingInset);
    headerRow->addWidget(
        accountui::text(QStringLiteral("AI Usage"), 15, QFont::DemiBold, 1, header));
    auto* drag = new WindowHeaderDragRegion(header);
    drag->setFixedHeight(headerHeight);
    // The stretch gives the strip the width that title and button leave over.
    headerRow->addWidget(drag, 1);
    m_refresh = new QPushButton(QStringLiteral("Refresh"), header);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    accountui::styleBorderlessButton(*m_refresh);
    headerRow->addWidget(m_refresh);
    column->addWidget(header);
    column->addWidget(divider(this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 16, 20, 18);
    body->setSpacing(16);
    body->addWidget(buildSummary());
    body->addWidget(accountui::text(QStringLiteral("Usage Log"), 15, QFont::DemiBold, 1, this));

    m_error = new QLabel(this);
    accountui::styleBanner(*m_error, QColor::fromRgbF(1, 0.23f, 0.19f, 0.9f));
    m_empty = accountui::text(QStringLiteral("No AI usage yet."), 13, QFont::Normal, 0.64, this);
    m_empty->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(255,255,255,13); border-radius: 8px; padding: 12px; }"));
    m_unconfigured = accountui::text(unconfiguredText(), 13, QFont::Normal, 0.64, this);
    m_unconfigured->setObjectName(QStringLiteral("unconfigured"));
    m_unconfigured->setStyleSheet(m_empty->styleSheet());
    m_list = makeAIUsageLogList(m_rows, QColor::fromRgbF(1, 1, 1, 0.055f),
                                QColor::fromRgbF(1, 1, 1, 0.08f), this);
    // All of them sit in the column together. A hidden widget takes no room in a Qt layout, so
    // render() only has to switch visibility.
    for (QWidget* part : {static_cast<QWidget*>(m_error), static_cast<QWidget*>(m_empty),
                          static_cast<QWidget*>(m_unconfigured)})
        body->addWidget(part);
    body->addWidget(m_list, 1);
    body->addStretch(0);
    column->addLayout(body, 1);

    connect(m_refresh, &QPushButton::clicked, m_feed, &AIUsageLogFeed::refresh);
    connect(m_feed, &AIUsageLogFeed::changed, this, &FramboltAIUsageLogWindowView::render);
    // Runs before the first refresh, so texts and visibility are settled when the window appears.
    render();
}

QString FramboltAIUsageLogWindowView::unconfiguredText()
{
    // Qualified, since the bare name would find this member and call it again.
    return accountui::unconfiguredText();
}

// Creates the labels and the spinner that render() writes to, so it has to run before the first
// render().
QWidget* FramboltAIUsageLogWindowView::buildSummary()
{
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("summary"));
    card->setStyleSheet(QStringLiteral("QFrame#summary { background: rgba(255,255,255,18);"
                                       " border: 1px solid rgba(255,255,255,26);"
                                       " border-radius: 8px; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    m_usage = accountui::text({}, 28, QFont::DemiBold, 1, card);
    m_usage->setObjectName(QStringLiteral("usage"));
    top->addWidget(m_usage);
    top->addStretch(1);
    m_spinner = new QProgressBar(card);
    // A range of 0 to 0 turns a QProgressBar into a busy indicator without a percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(48, 6);
    top->addWidget(m_spinner);
    column->addLayout(top);
    m_resetRule = accountui::text({}, 13, QFont::Normal, 0.72, card);
    m_resetRule->setWordWrap(true);
    column->addWidget(m_resetRule);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(10);
    pills->addWidget(pill(QStringLiteral("Plan"), m_plan, card), 1);
    pills->addWidget(pill(QStringLiteral("Reset"), m_resetPlan, card), 1);
    pills->addWidget(pill(QStringLiteral("Next"), m_nextReset, card), 1);
    column->addLayout(pills);
    return card;
}

// Each show asks for fresh data; the feed drops the request while a refresh is running or when
// nothing is configured.
void FramboltAIUsageLogWindowView::showEvent(QShowEvent* event)
{
    AccountWindowBackground::showEvent(event);
    m_feed->refresh();
}

// Derives the whole display from the feed and the session and keeps no state of its own, so an
// extra call does no harm.
void FramboltAIUsageLogWindowView::render()
{
    const AccountSession& session = m_account;
    const auto& profile = session.userProfile();
    const bool loading = m_feed->isLoading();
    m_usage->setText(accountAIUsageDisplay(session.effectiveUsageSummary()));
    m_resetRule->setText(accountAITokenResetDescription(profile));
    m_plan->setText(accountPlanDisplay(profile));
    m_resetPlan->setText(accountAIResetPlanDisplay(profile));
    m_nextReset->setText(accountAINextResetDisplay(profile));
    m_spinner->setVisible(loading);
    m_refresh->setText(loading ? QStringLiteral("Refreshing") : QStringLiteral("Refresh"));
    // Disabled while loading, when the feed would drop the click anyway.
    m_refresh->setEnabled(!loading && m_feed->isConfigured());

    const bool configured = m_feed->isConfigured();
    const auto& error = m_feed->errorMessage();
    if (error)
        m_error->setText(*error);
    // An error empties the rows, though the feed still holds its last good entries. The next
    // refresh() clears the error first, so those entries come back while it loads.
    m_rows->setEntries(error ? std::vector<FramboltAIUsageLogEntry>{} : m_feed->entries());
    m_unconfigured->setVisible(!configured);
    m_error->setVisible(configured && error.has_value());
    // With no entries, a running load shows the blank list and a finished one the empty text. That
    // way "No AI usage yet." does not appear while the answer is still open.
    const bool showsList = configured && !error && (!m_feed->entries().empty() || loading);
    m_list->setVisible(showsList);
    m_empty->setVisible(configured && !error && !showsList);
}

} // namespace frambolt
