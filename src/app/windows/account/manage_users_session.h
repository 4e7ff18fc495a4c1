#pragma once

// What the user administration window shows and does, apart from its widgets: the loaded page
// of accounts (the newest or a search), the filters that act on it, the plan totals, the
// selection, the chosen plan and its save, and the selected account's usage log. Every read
// and write goes through the admin user service; the database decides who may do it. Loads
// never overlap (one asked for while another runs is dropped); usage-log answers carry a
// request number and an answer for an older request or another account is dropped.
//
// Thread contract: main thread only; `changed` follows every change of what is shown.

#include "app/windows/account/manage_users_list_rules.h"
#include "cloud/admin/admin_user_service.h"
#include "cloud/ai_usage_log_entry.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class ManageUsersSession : public QObject {
    Q_OBJECT
public:
    static constexpr int pageLimit = 50;
    static constexpr int usageLogLimit = 200;

    // `documents` is null without a configured cloud project; then nothing is ever sent.
    explicit ManageUsersSession(DocumentClient* documents, QObject* parent = nullptr);

    bool isConfigured() const { return m_service.isConfigured(); }

    // The loaded page, the visible list (sorted and filtered) and the selected account.
    const std::vector<FramboltManagedUser>& users() const { return m_users; }
    std::vector<FramboltManagedUser> filteredUsers() const;
    std::optional<FramboltManagedUser> selectedUser() const;
    const std::optional<QString>& selectedUserID() const { return m_selectedUserID; }

    const QString& searchText() const { return m_searchText; }
    ManageUsersPlanFilter planFilter() const { return m_planFilter; }
    ManageUsersCreatedDateFilter createdDateFilter() const { return m_dateFilter; }
    const std::optional<FramboltManagedUserPlanCounts>& totalPlanCounts() const { return m_totals; }
    // The plan filter's segment count and the count beside the list title.
    std::int64_t planCount(ManageUsersPlanFilter filter) const;
    QString userCountDisplay() const;
    // "Newest Users", or "Search Results" while the trimmed search text is not empty.
    QString listTitle() const;

    FramboltSubscriptionPlanOption planDraft() const { return m_planDraft; }
    bool isLoading() const { return m_loading; }
    bool isSavingPlan() const { return m_savingPlan; }
    const std::optional<QString>& statusMessage() const { return m_status; }
    const std::optional<QString>& errorMessage() const { return m_error; }

    const std::vector<FramboltAIUsageLogEntry>& usageLogEntries() const { return m_usageLog; }
    bool isUsageLogLoading() const { return m_usageLogLoading; }
    const std::optional<QString>& usageLogErrorMessage() const { return m_usageLogError; }

    // The list for the current search text (the newest accounts when it is blank), then the
    // plan totals when asked for, also when the list load was dropped or failed.
    void reloadCurrentQuery(bool refreshPlanCounts);
    // Empties the search and loads the newest accounts; the totals stay.
    void clearSearch();
    void setSearchText(const QString& text);
    void setPlanFilter(ManageUsersPlanFilter filter);
    void setCreatedDateFilter(ManageUsersCreatedDateFilter filter);
    void select(const QString& userID);
    void setPlanDraft(FramboltSubscriptionPlanOption plan);
    // Writes the chosen plan for the selected account (a save while one runs is dropped).
    void savePlan();
    // Reads the selected account's newest usage events again.
    void reloadUsageLog();

signals:
    void changed();

private:
    using Fetch =
        std::function<void(FramboltAdminUserService::Callback<std::vector<FramboltManagedUser>>)>;
    void loadUsers(Fetch fetch, std::function<void()> then);
    void fetchPlanCounts(std::function<void()> then);
    void reconcileSelection();
    void syncPlanDraftWithSelection();
    void selectionMoved();
    void loadUsageLogForSelectedUser(std::function<void()> then);
    void loadUsageLog(const QString& userID, std::function<void()> then);
    void replaceUser(const FramboltManagedUser& user);

    FramboltAdminUserService m_service;
    std::vector<FramboltManagedUser> m_users;
    std::optional<QString> m_selectedUserID;
    QString m_searchText;
    ManageUsersPlanFilter m_planFilter = ManageUsersPlanFilter::all;
    ManageUsersCreatedDateFilter m_dateFilter = ManageUsersCreatedDateFilter::allTime;
    std::optional<FramboltManagedUserPlanCounts> m_totals;
    FramboltSubscriptionPlanOption m_planDraft = FramboltSubscriptionPlanOption::pro;
    std::vector<FramboltAIUsageLogEntry> m_usageLog;
    bool m_loading = false;
    bool m_savingPlan = false;
    bool m_usageLogLoading = false;
    int m_usageLogSequence = 0;
    std::optional<QString> m_status;
    std::optional<QString> m_error;
    std::optional<QString> m_usageLogError;
};

} // namespace frambolt
