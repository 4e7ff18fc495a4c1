#pragma once

// The staff administrator's access to other people's accounts: list the newest accounts,
// search by e-mail, name or user ID, read one, count accounts per plan and change a plan.
// Every call reads the document database anew; nothing is cached. The rights are the
// database's to decide: its rules let only an administrator list, count or read other
// accounts and write their plan, and a refusal comes back as a permission-denied error.
// Without a configured cloud project every call answers `firebaseUnavailable` and sends
// nothing.
//
// Thread contract: main thread only; every callback runs on the main thread, never from
// inside the call that started it.

#include "cloud/account_model.h"
#include "cloud/admin/managed_user.h"
#include "cloud/ai_usage_service.h"
#include "cloud/document_client.h"

#include <QObject>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace frambolt {

struct FramboltAdminUserServiceError {
    enum class Kind { firebaseUnavailable, userNotFound, document };
    Kind kind = Kind::document;
    DocumentError document; // for `document`

    static FramboltAdminUserServiceError of(Kind kind) { return {kind, {}}; }
    static FramboltAdminUserServiceError of(DocumentError error)
    {
        return {Kind::document, std::move(error)};
    }
    bool isPermissionDenied() const
    {
        return kind == Kind::document && document.code == DocumentError::permissionDenied;
    }
    QString description() const;
    bool operator==(const FramboltAdminUserServiceError&) const = default;
};

class FramboltAdminUserService : public QObject {
    Q_OBJECT
public:
    template <class T>
    using Callback = std::function<void(std::expected<T, FramboltAdminUserServiceError>)>;

    // `documents` (absent without a configured cloud project) must outlive the service.
    explicit FramboltAdminUserService(DocumentClient* documents, QObject* parent = nullptr);

    bool isConfigured() const;
    // The usage service the detail pane reads a user's usage log through.
    FramboltAIUsageService& aiUsageService() { return *m_usage; }

    // Accounts whose ID, e-mail or display name match, newest first, at most max(limit, 1);
    // blank text gives the newest accounts.
    void searchUsers(const QString& text, int limit,
                     Callback<std::vector<FramboltManagedUser>> done);
    void fetchRecentUsers(int limit, Callback<std::vector<FramboltManagedUser>> done);
    // One account; none when it has no document.
    void fetchUser(const QString& userID, Callback<std::optional<FramboltManagedUser>> done);
    void fetchPlanCounts(Callback<FramboltManagedUserPlanCounts> done);
    // Writes the plan and flags the usage document in one batch, then reads the account back.
    void updatePlan(const QString& userID, FramboltSubscriptionPlanOption plan,
                    Callback<FramboltManagedUser> done);

    // Whether `text` can name one document of a collection: not empty, no "/", not "." or
    // "..", at most 1,500 bytes of UTF-8. Other text is never used as a document path.
    static bool isSingleDocumentID(const QString& text);
    // The newest-first order of listings: later sort date first, equal dates by ascending
    // ID, documents without any date last.
    static void sortByCreationDateDescending(std::vector<DocumentSnapshot>& documents);

private:
    using Documents = std::vector<DocumentSnapshot>;
    void later(std::function<void()> work);
    void getWithRetry(const QString& path, DocumentClient::Callback<DocumentSnapshot> done);
    void latestDocuments(const nlohmann::json& query, DocumentClient::Callback<Documents> done);
    void fetchRecentUserDocuments(int limit, DocumentClient::Callback<Documents> done);
    void managedUsers(Documents documents,
                      std::function<void(std::vector<FramboltManagedUser>)> done);
    void managedUser(const DocumentSnapshot& document,
                     std::function<void(FramboltManagedUser)> done);

    DocumentClient* m_documents;
    FramboltAIUsageService* m_usage;
};

} // namespace frambolt
