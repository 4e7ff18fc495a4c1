/*
 * Shows the selected user on a two-page stack: a hint when there is no selection, otherwise a
 * scrolling column of cards. The constructor creates the widgets once; render() reads the user
 * from the session on each call, passes the plan part to its own section and ends with
 * renderUsageLog(). The log list is made as tall as its rows, so the outer scroll area alone does
 * the scrolling.
 */
#include "app/windows/account/manage_users_detail_pane.h"

#include "app/windows/account/account_window_chrome.h"
#include "app/windows/account/ai_usage_log_list.h"
#include "app/windows/account/ai_usage_log_rows.h"
#include "app/windows/account/manage_users_plan_section.h"
#include "app/windows/account/manage_users_session.h"
#include "app/windows/account/manage_users_user_list.h"
#include "cloud/ai_reset_schedule.h"
#include "core/main_thread_check.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// Full counts as stored, negative ones too, with the locale's grouping.
QString fullCount(std::int64_t value)
{
    // Not clamped, unlike AIUsageLogRows::fullTokenCount(): -1200 reads "-1,200" in an English
    // locale, where the log's subtitles would say "0".
    const QString text = QLocale().toString(qlonglong(value));
    return text.isEmpty() ? QString::number(value) : text;
}

// Names the rule by which the schedule was resolved. The calendar month leaves the switch and
// shares the closing text with a value outside the enumeration.
QString resetRuleText(FramboltAIResetScheduleSource source)
{
    switch (source) {
    case FramboltAIResetScheduleSource::subscriptionDate:
        return QStringLiteral("Tokens reset monthly on the user's subscription date.");
    case FramboltAIResetScheduleSource::accountDate:
        return QStringLiteral("Tokens reset monthly on the user's account anniversary.");
    case FramboltAIResetScheduleSource::calendarMonth: break;
    }
    return QStringLiteral("Tokens reset on the first day of each month.");
}

// An absent date gets a word of its own, so no invalid QDateTime reaches the formatting.
QString dateOrUnknown(const std::optional<QDateTime>& date)
{
    return date ? AIUsageLogRows::timeText(*date) : QStringLiteral("Unknown");
}

} // namespace

// The admin test comes first, so an administrator whose role field holds some other text still
// reads "Admin". A missing or empty role falls back to "User".
QString ManageUsersDetailPane::roleText(const FramboltManagedUser& user)
{
    if (user.profile.isAdmin())
        return QStringLiteral("Admin");
    if (user.profile.role && !user.profile.role->isEmpty())
        return *user.profile.role;
    return QStringLiteral("User");
}

ManageUsersDetailPane::ManageUsersDetailPane(ManageUsersSession& session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    m_stack = new QStackedLayout(this);

    auto* empty = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(10);
    emptyColumn->addStretch(1);
    for (QLabel* label :
         {accountui::text(QStringLiteral("No user selected"), 16, QFont::DemiBold, 0.82, empty),
          accountui::text(QStringLiteral("Search or refresh recent users to choose an account."),
                          13, QFont::Normal, 0.56, empty)}) {
        label->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(label);
    }
    emptyColumn->addStretch(1);
    // The order of insertion fixes the page numbers render() uses: this hint is page 0, the scroll
    // area added at the end is page 1.
    m_stack->addWidget(empty);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detail"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Ties the content to the viewport's width, so the wrapping labels break their lines there.
    // That matters because the horizontal bar is switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    accountui::styleScrollArea(*scroll);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("detailContent"));
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(18);

    // Identity.
    auto* identity = new QVBoxLayout;
    identity->setSpacing(8);
    m_name = accountui::text({}, 26, QFont::DemiBold, 1, content);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setWordWrap(true);
    m_email = accountui::text({}, 13, QFont::Normal, 0.62, content);
    m_userID = accountui::text({}, 11, QFont::Normal, 0.42, content);
    m_userID->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_userID->setWordWrap(true);
    // A QLabel's text cannot be marked by default; this lets the id be selected and copied.
    m_userID->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* label : {m_name, m_email, m_userID})
        identity->addWidget(label);
    column->addLayout(identity);

    auto* planContent = new QVBoxLayout;
    m_plan = new ManageUsersPlanSection(session, content);
    planContent->addWidget(m_plan);
    column->addWidget(card(QStringLiteral("Plan"), planContent, content));

    auto* usage = new QVBoxLayout;
    usage->setSpacing(12);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    // Each call hands its value label back through the second argument, and render() writes to
    // these members later.
    tiles->addWidget(accountui::metricTile(QStringLiteral("Used"), m_used, content), 1);
    tiles->addWidget(accountui::metricTile(QStringLiteral("Limit"), m_limit, content), 1);
    tiles->addWidget(accountui::metricTile(QStringLiteral("Next reset"), m_nextReset, content), 1);
    usage->addLayout(tiles);
    m_resetRule = accountui::text({}, 12, QFont::Normal, 0.58, content);
    m_resetRule->setObjectName(QStringLiteral("resetRule"));
    m_resetRule->setWordWrap(true);
    usage->addWidget(m_resetRule);
    column->addWidget(card(QStringLiteral("AI Usage"), usage, content));

    auto* log = new QVBoxLayout;
    log->addWidget(buildUsageLog(content));
    column->addWidget(card(QStringLiteral("AI Usage Log"), log, content));

    auto* account = new QHBoxLayout;
    account->setSpacing(10);
    account->addWidget(accountui::metricTile(QStringLiteral("Last sign in"), m_lastSignIn, content),
                       1);
    account->addWidget(accountui::metricTile(QStringLiteral("Created"), m_created, content), 1);
    account->addWidget(accountui::metricTile(QStringLiteral("Role"), m_role, content), 1);
    column->addWidget(card(QStringLiteral("Account"), account, content));
    // Takes up spare height when the pane is taller than the cards, so they stay at the top with
    // their own heights.
    column->addStretch(1);

    // QScrollArea needs the content to have its layout by this call, and it takes ownership of the
    // content.
    scroll->setWidget(content);
    m_stack->addWidget(scroll);
}

// Wraps a layout in a titled box. `content` must not belong to another layout yet: addLayout()
// takes it over, and the widgets in it become children of the box even though they were created
// with another parent.
QWidget* ManageUsersDetailPane::card(const QString& title, QLayout* content, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("card"));
    box->setStyleSheet(QStringLiteral("QFrame#card { background: rgba(255,255,255,17);"
                                      " border: 1px solid rgba(255,255,255,23);"
                                      " border-radius: 8px; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    column->addWidget(accountui::text(title, 14, QFont::DemiBold, 0.84, box));
    column->addLayout(content);
    return box;
}

// Creates the widgets that renderUsageLog() fills and switches, so it has to run before the first
// render(). Banner, list and empty text share one column, and only the visible one takes up room.
QWidget* ManageUsersDetailPane::buildUsageLog(QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->addWidget(
        accountui::text(QStringLiteral("Recent events"), 12, QFont::Medium, 0.58, section));
    header->addStretch(1);
    m_logSpinner = new QProgressBar(section);
    // A range of 0 to 0 makes the bar a busy indicator.
    m_logSpinner->setRange(0, 0);
    m_logSpinner->setTextVisible(false);
    m_logSpinner->setFixedSize(36, 5);
    header->addWidget(m_logSpinner);
    m_logRefresh = new QPushButton(QStringLiteral("Refresh"), section);
    m_logRefresh->setObjectName(QStringLiteral("usageLogRefresh"));
    accountui::styleBorderlessButton(*m_logRefresh, 0.84);
    header->addWidget(m_logRefresh);
    column->addLayout(header);

    m_logError = new QLabel(section);
    m_logError->setObjectName(QStringLiteral("usageLogError"));
    accountui::styleBanner(*m_logError, QColor::fromRgbF(1, 0.23f, 0.19f, 0.88f));
    column->addWidget(m_logError);
    // Owned by the pane, because a view does not take ownership of its model.
    m_logRows = new AIUsageLogListModel(this);
    m_logList = makeAIUsageLogList(m_logRows, QColor::fromRgbF(0, 0, 0, 0.14f),
                                   QColor::fromRgbF(1, 1, 1, 0.07f), section);
    m_logList->setObjectName(QStringLiteral("usageLog"));
    // The list never needs a bar, as renderUsageLog() gives it the height of its rows; one showing
    // up here would also narrow them.
    m_logList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_logList);
    m_logEmpty =
        accountui::text(QStringLiteral("No AI usage yet."), 12, QFont::Normal, 0.54, section);
    m_logEmpty->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(0,0,0,36); border-radius: 8px; padding: 12px; }"));
    column->addWidget(m_logEmpty);
    // The click goes straight to the session; the pane shows the outcome when renderUsageLog()
    // next runs.
    connect(m_logRefresh, &QPushButton::clicked, &m_session, &ManageUsersSession::reloadUsageLog);
    return section;
}

// Fills the pane from the current selection. Without a user it only turns to page 0; the previous
// texts stay in the hidden page until the next selected user overwrites them.
void ManageUsersDetailPane::render()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto user = m_session.selectedUser();
    if (!user) {
        m_stack->setCurrentIndex(0);
        return;
    }
    m_stack->setCurrentIndex(1);
    m_name->setText(ManageUsersListModel::nameLine(*user));
    m_email->setText(user->emailDisplay());
    m_userID->setText(user->id);
    m_plan->render(*user);

    // The next reset is worked out from the profile and the present moment, so the date shown is
    // as current as the last render().
    const auto schedule =
        FramboltAIResetSchedule::resolve(user->profile, QDateTime::currentDateTime());
    m_used->setText(fullCount(user->aiUsageSummary.totalTokensUsed));
    m_limit->setText(fullCount(user->aiUsageSummary.tokenLimit));
    m_nextReset->setText(AIUsageLogRows::timeText(schedule.nextResetDate));
    m_resetRule->setText(resetRuleText(schedule.source));

    m_lastSignIn->setText(dateOrUnknown(user->lastSignInAt));
    m_created->setText(dateOrUnknown(user->createdAt));
    m_role->setText(roleText(*user));
    renderUsageLog();
}

// Picks one of three displays: an error shows the banner alone, entries or a running load show the
// list, and the rest shows the empty text.
void ManageUsersDetailPane::renderUsageLog()
{
    const bool loading = m_session.isUsageLogLoading();
    const auto& error = m_session.usageLogErrorMessage();
    const auto& entries = m_session.usageLogEntries();
    m_logSpinner->setVisible(loading);
    m_logRefresh->setEnabled(!loading);
    m_logError->setVisible(error.has_value());
    if (error)
        m_logError->setText(*error);
    // While a load runs without entries, the list is visible but has no rows, which holds "No AI
    // usage yet." back until the load ends.
    const bool showsRows = !error && (!entries.empty() || loading);
    // Has to come before the height is summed, since the loop below measures the rows now in the
    // model. Hidden rows are cleared, so they add nothing.
    m_logRows->setEntries(showsRows ? entries : std::vector<FramboltAIUsageLogEntry>{});
    m_logList->setVisible(showsRows);
    m_logEmpty->setVisible(!error && !showsRows);
    // The rows take their full height; the pane's own scroll area scrolls them, and the list
    // still paints only the rows in sight.
    int height = 0;
    // The row height comes from the delegate and includes the gap below each row: rows of 60, 60
    // and 77 make a list 197 high. Each row is measured on each call, so the cost grows with the
    // number of events.
    for (int row = 0; row < m_logRows->rowCount(); ++row)
        height += m_logList->sizeHintForRow(row);
    // Without rows the sum is 0, and the list is held at a height of 1.
    m_logList->setFixedHeight(std::max(height, 1));
}

} // namespace frambolt
