#pragma once

// The right-hand side of the user administration window: the selected account's identity,
// its plan card, its AI use in the current cycle with the reset rule, its newest usage events
// (with their own refresh, spinner and failure banner) and its account facts; "No user
// selected" without one. Everything shown comes from the session. Main thread only.

#include <QWidget>

class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace frambolt {

class AIUsageLogListModel;
class ManageUsersPlanSection;
class ManageUsersSession;
struct FramboltManagedUser;

class ManageUsersDetailPane : public QWidget {
    Q_OBJECT
public:
    explicit ManageUsersDetailPane(ManageUsersSession& session, QWidget* parent = nullptr);

    void render();

    // "Admin" for an administrator whatever its stored role, else the stored role, else "User".
    static QString roleText(const FramboltManagedUser& user);

private:
    QWidget* card(const QString& title, QLayout* content, QWidget* parent);
    QWidget* buildUsageLog(QWidget* parent);
    void renderUsageLog();

    ManageUsersSession& m_session;
    QStackedLayout* m_stack = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_email = nullptr;
    QLabel* m_userID = nullptr;
    ManageUsersPlanSection* m_plan = nullptr;
    QLabel* m_used = nullptr;
    QLabel* m_limit = nullptr;
    QLabel* m_nextReset = nullptr;
    QLabel* m_resetRule = nullptr;
    QProgressBar* m_logSpinner = nullptr;
    QPushButton* m_logRefresh = nullptr;
    QLabel* m_logError = nullptr;
    QLabel* m_logEmpty = nullptr;
    AIUsageLogListModel* m_logRows = nullptr;
    QListView* m_logList = nullptr;
    QLabel* m_lastSignIn = nullptr;
    QLabel* m_created = nullptr;
    QLabel* m_role = nullptr;
};

} // namespace frambolt
