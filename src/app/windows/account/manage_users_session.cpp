/*
 * Holds the state behind the user administration window and runs its requests. A load replaces the
 * page, settles the selection, then the plan draft, and last fetches the selected account's usage
 * events; filter changes and selections join that path at the second step. Saving a plan patches
 * the returned account into the page and then refreshes totals and events. Listeners are told of
 * new state through changed() and read it back from here. Reply callbacks hold a QPointer, so a
 * reply that comes after the session is destroyed does nothing.
 */
#include "app/windows/account/manage_users_session.h"

#include "core/main_thread_check.h"

#include <QPointer>

#include <algorithm>

namespace frambolt {

ManageUsersSession::ManageUsersSession(DocumentClient* documents, QObject* parent)
    : QObject(parent), m_service(documents)
{
}

std::vector<FramboltManagedUser> ManageUsersSession::filteredUsers() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Computed anew on each call against the present time, so an account can drop out of the
    // Today, Week or Month list without a new load.
    return ManageUsersRules::filteredUsers(m_users, m_dateFilter, m_planFilter,
                                           QDateTime::currentDateTime());
}

std::optional<FramboltManagedUser> ManageUsersSession::selectedUser() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto visible = filteredUsers();
    if (visible.empty())
        return std::nullopt;
    // The stored ID can trail behind the clock or the page, so it is looked up in the visible list
    // and the first row stands in when it is not there. The result is a copy and stays valid when
    // m_users is replaced.
    if (m_selectedUserID) {
        const auto it = std::find_if(visible.begin(), visible.end(), [&](const auto& user) {
            return user.id == *m_selectedUserID;
        });
        if (it != visible.end())
            return *it;
    }
    return visible.front();
}

std::int64_t ManageUsersSession::planCount(ManageUsersPlanFilter filter) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return ManageUsersRules::planCount(
        filter, m_totals,
        ManageUsersRules::createdDateFiltered(m_users, m_dateFilter, QDateTime::currentDateTime()));
}

QString ManageUsersSession::userCountDisplay() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return ManageUsersRules::userCountDisplay(std::int64_t(filteredUsers().size()), m_dateFilter,
                                              m_planFilter, m_searchText, m_totals);
}

QString ManageUsersSession::listTitle() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_searchText.trimmed().isEmpty() ? QStringLiteral("Newest Users")
                                            : QStringLiteral("Search Results");
}

void ManageUsersSession::reloadCurrentQuery(bool refreshPlanCounts)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!isConfigured())
        return;
    const QString text = m_searchText.trimmed();
    // loadUsers calls this before it returns, which is why a plain `this` is enough here while the
    // reply callbacks need a QPointer.
    Fetch fetch = [this, text](auto done) {
        if (text.isEmpty())
            m_service.fetchRecentUsers(pageLimit, std::move(done));
        else
            m_service.searchUsers(text, pageLimit, std::move(done));
    };
    QPointer<ManageUsersSession> self(this);
    loadUsers(std::move(fetch), [self, refreshPlanCounts] {
        if (self && refreshPlanCounts)
            self->fetchPlanCounts({});
    });
}

void ManageUsersSession::clearSearch()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_searchText.clear();
    emit changed();
    if (!isConfigured())
        return;
    loadUsers([this](auto done) { m_service.fetchRecentUsers(pageLimit, std::move(done)); }, {});
}

void ManageUsersSession::setSearchText(const QString& text)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (text == m_searchText)
        return;
    // Only the text is stored; the search itself starts with reloadCurrentQuery(). listTitle() and
    // userCountDisplay() go by the new text at once.
    m_searchText = text;
    emit changed();
}

void ManageUsersSession::setPlanFilter(ManageUsersPlanFilter filter)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (filter == m_planFilter)
        return;
    m_planFilter = filter;
    selectionMoved();
}

void ManageUsersSession::setCreatedDateFilter(ManageUsersCreatedDateFilter filter)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (filter == m_dateFilter)
        return;
    m_dateFilter = filter;
    selectionMoved();
}

void ManageUsersSession::select(const QString& userID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_selectedUserID == userID)
        return;
    // The ID is not checked here; selectionMoved() replaces one that is not visible with the first
    // visible account's.
    m_selectedUserID = userID;
    selectionMoved();
}

void ManageUsersSession::setPlanDraft(FramboltSubscriptionPlanOption plan)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (plan == m_planDraft)
        return;
    m_planDraft = plan;
    emit changed();
}

// The draft and the events both derive from the selection, so it has to be settled first. An
// unsaved draft is dropped here, and the events are fetched again even when the same account stays
// selected.
void ManageUsersSession::selectionMoved()
{
    reconcileSelection();
    syncPlanDraftWithSelection();
    emit changed();
    loadUsageLogForSelectedUser({});
}

void ManageUsersSession::loadUsers(Fetch fetch, std::function<void()> then)
{
    // One load at a time: a call during a running load fetches nothing but still runs `then`, so
    // the caller's follow-up, such as the plan counts, is not lost.
    if (m_loading) {
        if (then)
            then();
        return;
    }
    m_loading = true;
    m_error.reset();
    m_status.reset();
    emit changed();
    QPointer<ManageUsersSession> self(this);
    fetch([self, then = std::move(then)](auto users) {
        if (!self)
            return;
        // Shared by the failure and success paths. m_loading is cleared before `then` runs, so a
        // follow-up that starts another load is not turned away.
        const auto finish = [self, then] {
            if (!self)
                return;
            self->m_loading = false;
            emit self->changed();
            if (then)
                then();
        };
        if (!users) {
            // The previous page and selection stay.
            self->m_error = users.error().description();
            finish();
            return;
        }
        self->m_users = std::move(*users);
        self->reconcileSelection();
        self->syncPlanDraftWithSelection();
        emit self->changed();
        // The load counts as running until the selected account's events are in.
        self->loadUsageLogForSelectedUser(finish);
    });
}

void ManageUsersSession::fetchPlanCounts(std::function<void()> then)
{
    QPointer<ManageUsersSession> self(this);
    m_service.fetchPlanCounts([self, then = std::move(then)](auto counts) {
        if (!self)
            return;
        // A failed count keeps the totals there were (or none) without a message.
        if (counts) {
            self->m_totals = *counts;
            emit self->changed();
        }
        // Runs after a failed count too: savePlan() clears m_savingPlan further down this chain,
        // and the flag would otherwise stay set.
        if (then)
            then();
    });
}

void ManageUsersSession::reconcileSelection()
{
    m_selectedUserID = ManageUsersRules::reconciledSelection(m_selectedUserID, filteredUsers());
    // With no account visible, events or an error left from the previous one would belong to
    // nobody on screen.
    if (!m_selectedUserID) {
        m_usageLog.clear();
        m_usageLogError.reset();
        m_usageLogLoading = false;
    }
}

void ManageUsersSession::syncPlanDraftWithSelection()
{
    // Without a visible account the draft keeps its last value; savePlan() does not run in that
    // state.
    if (const auto user = selectedUser())
        m_planDraft = ManageUsersRules::planOf(*user);
}

void ManageUsersSession::loadUsageLogForSelectedUser(std::function<void()> then)
{
    const auto user = selectedUser();
    if (!user) {
        m_usageLog.clear();
        m_usageLogError.reset();
        m_usageLogLoading = false;
        emit changed();
        if (then)
            then();
        return;
    }
    loadUsageLog(user->id, std::move(then));
}

void ManageUsersSession::reloadUsageLog()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A refresh during a running request is ignored, whereas a change of selection goes through
    // loadUsageLogForSelectedUser() and supersedes the running request.
    if (m_usageLogLoading)
        return;
    if (const auto user = selectedUser())
        loadUsageLog(user->id, {});
}

void ManageUsersSession::loadUsageLog(const QString& userID, std::function<void()> then)
{
    // Numbers the request so that replies may arrive in any order. If request 4 is for one account
    // and request 5 for the next, reply 4 finds the sequence at 5 and leaves the rows and the
    // loading flag alone; reply 5 then fills the rows and clears the flag.
    const int request = ++m_usageLogSequence;
    // The rows shown stay until this request's answer replaces them.
    m_usageLogLoading = true;
    m_usageLogError.reset();
    emit changed();
    QPointer<ManageUsersSession> self(this);
    m_service.aiUsageService().fetchUsageLogEntries(
        userID, usageLogLimit, [self, request, userID, then = std::move(then)](auto entries) {
            if (!self)
                return;
            const auto shown = self->selectedUser();
            // An answer for an older request or for an account no longer shown is dropped.
            if (request == self->m_usageLogSequence && shown && shown->id == userID) {
                if (entries) {
                    self->m_usageLog = std::move(*entries);
                } else {
                    self->m_usageLog.clear();
                    self->m_usageLogError = entries.error().description();
                }
                self->m_usageLogLoading = false;
                emit self->changed();
            }
            // Also runs for a dropped reply. loadUsers() and savePlan() clear their running flags
            // through it, and those flags would stay set if it were skipped.
            if (then)
                then();
        });
}

void ManageUsersSession::savePlan()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto user = selectedUser();
    if (m_savingPlan || !user || !isConfigured())
        return;
    m_savingPlan = true;
    m_error.reset();
    m_status.reset();
    emit changed();
    QPointer<ManageUsersSession> self(this);
    m_service.updatePlan(user->id, m_planDraft, [self](auto updated) {
        if (!self)
            return;
        if (!updated) {
            // The list, the selection, the chosen plan and the totals stay as they were.
            self->m_error = updated.error().description();
            self->m_savingPlan = false;
            emit self->changed();
            return;
        }
        const FramboltManagedUser& changedUser = *updated;
        // The page is patched first because the selection and draft steps below read the account
        // back from it.
        self->replaceUser(changedUser);
        // An account can leave the visible list through its own new plan: under the Free filter, a
        // move to Pro fails keeps(), and a selection that was on it passes to the first account
        // still visible.
        const bool visible = ManageUsersRules::keeps(self->m_planFilter, changedUser) &&
                             ManageUsersRules::matches(self->m_dateFilter, changedUser.createdAt,
                                                       QDateTime::currentDateTime());
        if (visible)
            self->m_selectedUserID = changedUser.id;
        else
            self->reconcileSelection();
        self->syncPlanDraftWithSelection();
        // The plan named is the one in the returned account, so the message reports the service's
        // answer and not the request.
        self->m_status =
            QStringLiteral("Updated %1 to %2.")
                .arg(changedUser.emailDisplay(),
                     ManageUsersRules::planLabel(ManageUsersRules::planOf(changedUser)));
        emit self->changed();
        // m_savingPlan stays set through both follow-up requests, so a second save cannot start
        // until the totals and the events have been answered.
        self->fetchPlanCounts([self] {
            if (!self)
                return;
            self->loadUsageLogForSelectedUser([self] {
                if (!self)
                    return;
                self->m_savingPlan = false;
                emit self->changed();
            });
        });
    });
}

void ManageUsersSession::replaceUser(const FramboltManagedUser& user)
{
    const auto it = std::find_if(m_users.begin(), m_users.end(),
                                 [&](const auto& existing) { return existing.id == user.id; });
    // The page may have been reloaded during the save and no longer hold this account. It is then
    // put in front, and filteredUsers() sorts it into its proper place.
    if (it != m_users.end())
        *it = user;
    else
        m_users.insert(m_users.begin(), user);
}

} // namespace frambolt
