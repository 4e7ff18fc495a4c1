#pragma once

// The staff administrator's user management window (960 x 680): its own header with
// "Refresh", the list pane (search, account-age and plan filters with plan totals, the
// accounts found) and the selected account's detail pane. Showing it to an administrator
// loads the newest accounts and the plan totals; anyone else sees "Admin access required" and
// nothing is read. Without a configured cloud project it says so and reads nothing. The
// database refuses whoever lacks the rights, whatever this window shows; a refusal appears in
// the red banner.
//
// Thread contract: main thread only; the model outlives the view.

#include "app/windows/account/account_window_chrome.h"

class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace frambolt {

class AccountSession;
class DocumentClient;
class ManageUsersDetailPane;
class ManageUsersListModel;
class ManageUsersSession;
class SegmentedPicker;

class FramboltManageUsersWindowView : public AccountWindowBackground {
    Q_OBJECT
public:
    static constexpr QSize windowSize{960, 680};
    static constexpr int headerHeight = 34;
    static constexpr int trafficLightsLeadingInset = 66;
    static constexpr int listPaneWidth = 410;

    // `documents` (null: none configured) reaches the users; the session says whether the
    // signed-in account administers them. Both outlive the view.
    FramboltManageUsersWindowView(AccountSession& account, DocumentClient* documents,
                                  QWidget* parent = nullptr);

    ManageUsersSession& session() const { return *m_session; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildListPane();
    // The list pane's parts: the search field with its clear and search buttons, the title
    // with the spinner and the count, the notice when no user matches; then its signals
    // connected to the session.
    QFrame* buildSearchBar(QWidget* pane);
    QLayout* buildListHeader(QWidget* pane);
    QWidget* buildEmptyUsers(QWidget* pane);
    void connectListPane();
    QWidget* buildUnauthorizedPane();
    void render();

    AccountSession& m_account;
    ManageUsersSession* m_session;
    bool m_loadedOnce = false;
    QPushButton* m_refresh = nullptr;
    QStackedLayout* m_body = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_clear = nullptr;
    QPushButton* m_searchButton = nullptr;
    SegmentedPicker* m_dateFilter = nullptr;
    SegmentedPicker* m_planFilter = nullptr;
    QLabel* m_listTitle = nullptr;
    QProgressBar* m_spinner = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_banner = nullptr;
    QLabel* m_unconfigured = nullptr;
    QWidget* m_empty = nullptr;
    ManageUsersListModel* m_rows = nullptr;
    QListView* m_list = nullptr;
    ManageUsersDetailPane* m_detail = nullptr;
};

} // namespace frambolt
