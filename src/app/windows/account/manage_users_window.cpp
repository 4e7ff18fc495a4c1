/*
 * Builds the user administration window once and from then on only refreshes it. Input goes one
 * way: widgets call the session, and the session's change signal leads back to render, which
 * copies its state into the widgets. A change of sign-in state runs the same render, which picks
 * one of three pages: admin access required, the list with its detail pane, or the notice for a
 * missing cloud project. The constructor has to build every widget before its first render, since
 * render uses them without null checks. The first showing starts the initial load.
 */
#include "app/windows/account/manage_users_window.h"

#include "app/windows/account/manage_users_detail_pane.h"
#include "app/windows/account/manage_users_session.h"
#include "app/windows/account/manage_users_user_list.h"
#include "app/windows/account/segmented_picker.h"
#include "app/model/account/account_session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// The order in these two arrays is the order of the segments. Titles are built from it, a chosen
// segment's index is looked up in it and indexOf turns a filter back into its index, so reordering
// an array moves all three together. Index 2 is the month filter here and the Pro filter below.
constexpr ManageUsersCreatedDateFilter kDateFilters[] = {
    ManageUsersCreatedDateFilter::today, ManageUsersCreatedDateFilter::week,
    ManageUsersCreatedDateFilter::month, ManageUsersCreatedDateFilter::allTime};
constexpr ManageUsersPlanFilter kPlanFilters[] = {
    ManageUsersPlanFilter::all, ManageUsersPlanFilter::free, ManageUsersPlanFilter::pro,
    ManageUsersPlanFilter::proPlus};

// Takes the array by reference so that N is deduced. A value that is not in the array gives N,
// which is 4 for both arrays and one past the last segment.
template <class T, std::size_t N>
int indexOf(const T (&values)[N], T value)
{
    return int(std::find(std::begin(values), std::end(values), value) - std::begin(values));
}

// Fixes only the thickness; the layout it is added to stretches the other dimension.
QFrame* windowDivider(QWidget* parent, bool vertical = false)
{
    auto* line = new QFrame(parent);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,20);"));
    return line;
}

QWidget* centredTexts(const QString& title, const QString& detail, QWidget* parent)
{
    auto* pane = new QWidget(parent);
    auto* column = new QVBoxLayout(pane);
    column->setSpacing(10);
    // This stretch and the equal one at the end share the spare height, which centres the texts
    // vertically.
    column->addStretch(1);
    auto* heading = accountui::text(title, 18, QFont::DemiBold, 0.9, pane);
    auto* body = accountui::text(detail, 13, QFont::Normal, 0.58, pane);
    for (QLabel* label : {heading, body}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    column->addStretch(1);
    return pane;
}

} // namespace

// The session is a child of the view and is destroyed with it; the account is only referenced and
// must live longer.
FramboltManageUsersWindowView::FramboltManageUsersWindowView(AccountSession& account,
                                                             DocumentClient* documents,
                                                             QWidget* parent)
    : AccountWindowBackground(0.22, 0.34, parent), m_account(account),
      m_session(new ManageUsersSession(documents, this))
{
    setObjectName(QStringLiteral("frambolt.manageUsers"));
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
        accountui::text(QStringLiteral("Manage Users"), 15, QFont::DemiBold, 1, header));
    auto* drag = new WindowHeaderDragRegion(header);
    drag->setFixedHeight(headerHeight);
    // The drag region takes all the spare width, which pushes the refresh button to the right
    // edge.
    headerRow->addWidget(drag, 1);
    m_refresh = new QPushButton(QStringLiteral("Refresh"), header);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    accountui::styleBorderlessButton(*m_refresh);
    headerRow->addWidget(m_refresh);
    column->addWidget(header);
    column->addWidget(windowDivider(this));

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    // The order of the three addWidget calls on this layout sets the page numbers that render
    // uses: 0 for missing admin access, 1 for the panes, 2 for the unconfigured notice.
    m_body->addWidget(buildUnauthorizedPane());
    auto* panes = new QWidget(bodyHost);
    auto* row = new QHBoxLayout(panes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildListPane());
    row->addWidget(windowDivider(panes, true));
    m_detail = new ManageUsersDetailPane(*m_session, panes);
    row->addWidget(m_detail, 1);
    m_body->addWidget(panes);
    // Created without a parent; the stacked layout gives it one when it is added.
    m_unconfigured = accountui::text(accountui::unconfiguredText(), 13, QFont::Normal, 0.64);
    m_unconfigured->setObjectName(QStringLiteral("unconfigured"));
    m_unconfigured->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_unconfigured);
    column->addWidget(bodyHost, 1);

    // Refresh also asks for new plan totals, which the search actions leave alone.
    connect(m_refresh, &QPushButton::clicked, m_session,
            [this] { m_session->reloadCurrentQuery(true); });
    connect(m_session, &ManageUsersSession::changed, this, &FramboltManageUsersWindowView::render);
    connect(&account, &AccountSession::authStateChanged, this,
            &FramboltManageUsersWindowView::render);
    // Runs last, so the page and button states are right before anything has been loaded.
    render();
}

QWidget* FramboltManageUsersWindowView::buildUnauthorizedPane()
{
    return centredTexts(QStringLiteral("Admin access required"),
                        QStringLiteral("Sign in with an admin account to manage users."), this);
}

// Creates the widgets that render fills later. Texts, counts, visibility and the current segments
// are left to render.
QWidget* FramboltManageUsersWindowView::buildListPane()
{
    auto* pane = new QWidget(this);
    pane->setFixedWidth(listPaneWidth);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(18, 16, 18, 10);
    column->setSpacing(14);

    column->addWidget(buildSearchBar(pane));

    QStringList dateTitles;
    for (auto filter : kDateFilters)
        dateTitles << ManageUsersRules::title(filter);
    m_dateFilter = new SegmentedPicker(dateTitles, pane);
    m_dateFilter->setObjectName(QStringLiteral("dateFilter"));
    column->addWidget(m_dateFilter);
    QStringList planTitles;
    for (auto filter : kPlanFilters)
        planTitles << ManageUsersRules::title(filter);
    // These titles carry no counts yet; render replaces them with titles that include the plan
    // totals.
    m_planFilter = new SegmentedPicker(planTitles, pane);
    m_planFilter->setObjectName(QStringLiteral("planFilter"));
    column->addWidget(m_planFilter);

    column->addLayout(buildListHeader(pane));

    m_banner = new QLabel(pane);
    m_banner->setObjectName(QStringLiteral("banner"));
    column->addWidget(m_banner);

    // Owned by the window, because the list view does not own its model.
    m_rows = new ManageUsersListModel(this);
    m_list = makeManageUsersList(m_rows, pane);
    column->addWidget(m_list, 1);

    column->addWidget(buildEmptyUsers(pane));
    // While the list is hidden this spacer takes the spare height and keeps the widgets above at
    // the top. While the list is visible, its stretch of 1 wins and the spacer gets nothing.
    column->addStretch(0);

    // Must come after the widgets are created, since connecting needs the real pointers.
    connectListPane();
    return pane;
}

QFrame* FramboltManageUsersWindowView::buildSearchBar(QWidget* pane)
{
    auto* searchBar = new QFrame(pane);
    searchBar->setObjectName(QStringLiteral("searchBar"));
    searchBar->setFixedHeight(38);
    // The selector names this one frame. A plain QFrame rule would also match the label inside, as
    // QLabel derives from QFrame, and draw a border around the icon.
    searchBar->setStyleSheet(
        QStringLiteral("QFrame#searchBar { background: rgba(0,0,0,51);"
                       " border: 1px solid rgba(255,255,255,26); border-radius: 8px; }"));
    auto* searchRow = new QHBoxLayout(searchBar);
    searchRow->setContentsMargins(12, 0, 12, 0);
    searchRow->setSpacing(10);
    auto* glass = new QLabel(searchBar);
    glass->setPixmap(
        accountui::symbol(QStringLiteral("magnifyingglass"), 13, QColor::fromRgbF(1, 1, 1, 0.46f)));
    searchRow->addWidget(glass);
    m_search = new QLineEdit(searchBar);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("Search email, name, or user ID"));
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral(
        "QLineEdit { background: transparent; color: rgba(255,255,255,235); font-size: 13px; }"));
    // The placeholder has a palette role of its own, so its dimmer white is set apart from the
    // text colour in the style sheet.
    QPalette palette = m_search->palette();
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgbF(1, 1, 1, 0.4f));
    m_search->setPalette(palette);
    searchRow->addWidget(m_search, 1);
    m_clear = new QToolButton(searchBar);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setIcon(accountui::symbol(QStringLiteral("xmark.circle.fill"), 12,
                                       QColor::fromRgbF(1, 1, 1, 0.45f)));
    m_clear->setAutoRaise(true);
    m_clear->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_clear->setToolTip(QStringLiteral("Clear Search"));
    searchRow->addWidget(m_clear);
    m_searchButton = new QPushButton(QStringLiteral("Search"), searchBar);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    accountui::styleBorderlessButton(*m_searchButton, 0.84);
    searchRow->addWidget(m_searchButton);
    return searchBar;
}

QLayout* FramboltManageUsersWindowView::buildListHeader(QWidget* pane)
{
    auto* listHeader = new QHBoxLayout;
    m_listTitle = accountui::text({}, 13, QFont::DemiBold, 0.82, pane);
    listHeader->addWidget(m_listTitle);
    listHeader->addStretch(1);
    m_spinner = new QProgressBar(pane);
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(36, 5);
    listHeader->addWidget(m_spinner);
    m_count = accountui::text({}, 12, QFont::Medium, 0.48, pane);
    m_count->setObjectName(QStringLiteral("userCount"));
    listHeader->addWidget(m_count);
    return listHeader;
}

QWidget* FramboltManageUsersWindowView::buildEmptyUsers(QWidget* pane)
{
    m_empty = new QFrame(pane);
    m_empty->setObjectName(QStringLiteral("emptyUsers"));
    m_empty->setStyleSheet(QStringLiteral(
        "QFrame#emptyUsers { background: rgba(255,255,255,13); border-radius: 8px; }"));
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(12, 12, 12, 12);
    emptyColumn->setSpacing(7);
    emptyColumn->addWidget(
        accountui::text(QStringLiteral("No users found."), 13, QFont::DemiBold, 0.78, m_empty));
    emptyColumn->addWidget(
        accountui::text(QStringLiteral("Try another email, display name, or user ID."), 12,
                        QFont::Normal, 0.54, m_empty));
    return m_empty;
}

void FramboltManageUsersWindowView::connectListPane()
{
    // textEdited fires for the user's typing only. With textChanged, the setText in render would
    // be sent back to the session as if it had been typed.
    connect(m_search, &QLineEdit::textEdited, m_session, &ManageUsersSession::setSearchText);
    connect(m_search, &QLineEdit::returnPressed, m_session, [this] {
        // The search button is disabled during a load but the field is not, so Return needs its
        // own check.
        if (!m_session->isLoading())
            m_session->reloadCurrentQuery(false);
    });
    connect(m_searchButton, &QPushButton::clicked, m_session,
            [this] { m_session->reloadCurrentQuery(false); });
    // Nothing clears the field here: the session empties its search text, and render then copies
    // that into the field.
    connect(m_clear, &QToolButton::clicked, m_session, &ManageUsersSession::clearSearch);
    connect(m_dateFilter, &SegmentedPicker::chosen, m_session,
            [this](int i) { m_session->setCreatedDateFilter(kDateFilters[i]); });
    // The index comes from titles built in the order of kPlanFilters, so it can be used on the
    // array directly.
    connect(m_planFilter, &SegmentedPicker::chosen, m_session,
            [this](int i) { m_session->setPlanFilter(kPlanFilters[i]); });
    connect(m_list, &QListView::clicked, m_session, [this](const QModelIndex& index) {
        // Passes the user ID and not the row, because row numbers refer to the sorted and filtered
        // list and shift with it.
        m_session->select(index.data(ManageUsersListModel::UserIDRole).toString());
    });
}

void FramboltManageUsersWindowView::showEvent(QShowEvent* event)
{
    AccountWindowBackground::showEvent(event);
    // Each opening is a new view: it loads once, for an administrator of a configured project.
    if (m_loadedOnce)
        return;
    // A show event also arrives when a hidden or minimised window returns; the flag keeps that
    // from starting another load.
    m_loadedOnce = true;
    if (m_session->isConfigured() && m_account.hasAdminAccess())
        m_session->reloadCurrentQuery(true);
}

// Sets everything from the session's current state, so it can run at any time and any number of
// times. Callers need not say what changed.
void FramboltManageUsersWindowView::render()
{
    const ManageUsersSession& s = *m_session;
    const bool configured = s.isConfigured();
    const bool admin = m_account.hasAdminAccess();
    const bool loading = s.isLoading();
    m_refresh->setText(loading ? QStringLiteral("Refreshing") : QStringLiteral("Refresh"));
    // Also off while a plan is being saved, so a refresh cannot be started from here in the middle
    // of a save.
    m_refresh->setEnabled(configured && admin && !loading && !s.isSavingPlan());
    // A missing project takes precedence over missing rights: without one, even an administrator
    // sees page 2.
    m_body->setCurrentIndex(!configured ? 2 : admin ? 1 : 0);
    // The panes are hidden in this case, so their widgets keep their last content until a later
    // render reaches them.
    if (!configured || !admin)
        return;

    // setText moves the cursor to the end and drops the undo history. While the user types, both
    // texts agree and the field is left alone; they differ after a clear.
    if (m_search->text() != s.searchText())
        m_search->setText(s.searchText());
    m_clear->setVisible(!s.searchText().isEmpty());
    m_searchButton->setEnabled(!loading);

    m_dateFilter->setCurrentIndex(indexOf(kDateFilters, s.createdDateFilter()));
    m_dateFilter->setEnabled(!loading);
    // Rebuilt each time because the counts in the titles change with the totals.
    QStringList planTitles;
    for (auto filter : kPlanFilters)
        planTitles << ManageUsersRules::title(filter, s.planCount(filter));
    m_planFilter->setTitles(planTitles);
    m_planFilter->setCurrentIndex(indexOf(kPlanFilters, s.planFilter()));
    m_planFilter->setEnabled(!loading);

    m_listTitle->setText(s.listTitle());
    m_spinner->setVisible(loading);
    m_count->setVisible(!loading);
    m_count->setText(s.userCountDisplay());

    // An error takes precedence: when both messages are set, only the error is shown, in red.
    if (s.errorMessage()) {
        accountui::styleBanner(*m_banner, QColor::fromRgbF(1, 0.23f, 0.19f, 0.88f));
        m_banner->setText(*s.errorMessage());
    } else if (s.statusMessage()) {
        accountui::styleBanner(*m_banner, QColor::fromRgbF(0.58f, 0.86f, 0.68f));
        m_banner->setText(*s.statusMessage());
    }
    // With neither message the old text stays in the label, but the label is hidden.
    m_banner->setVisible(s.errorMessage() || s.statusMessage());

    auto visible = s.filteredUsers();
    // Must be read before the accounts are moved into the model below. An empty list during a load
    // still shows the list, so the notice that no users were found appears only once loading has
    // ended without a visible account.
    const bool showsList = !visible.empty() || loading;
    const auto selected = s.selectedUser();
    // Cheap to call on every render, as the model compares first and leaves its rows alone when
    // nothing changed.
    m_rows->setUsers(std::move(visible),
                     selected ? std::optional<QString>(selected->id) : std::nullopt);
    m_list->setVisible(showsList);
    m_empty->setVisible(!showsList);
    // The detail pane reads the same session, so it is drawn in the same pass as the list.
    m_detail->render();
}

} // namespace frambolt
