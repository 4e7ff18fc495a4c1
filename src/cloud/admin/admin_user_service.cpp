#include "cloud/admin/admin_user_service.h"

#include "core/main_thread_check.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace frambolt {

namespace {

const QString kUsers = QStringLiteral("users");
const QString kUsage = QStringLiteral("Usage");

QString idOf(const DocumentSnapshot& document)
{
    return document.path.section(QLatin1Char('/'), -1);
}

nlohmann::json orderedQuery(const char* field, int limit)
{
    return {{"from", {{{"collectionId", "users"}}}},
            {"orderBy", {{{"field", {{"fieldPath", field}}}, {"direction", "DESCENDING"}}}},
            {"limit", limit}};
}

// Every value of `field` that begins with `prefix`: from the prefix up to the prefix followed
// by the highest private-use character.
nlohmann::json prefixQuery(const char* field, const QString& prefix, int limit)
{
    const auto bound = [&](const char* op, const QString& value) {
        return nlohmann::json{
            {"fieldFilter",
             {{"field", {{"fieldPath", field}}}, {"op", op}, {"value", docvalue::text(value)}}}};
    };
    return {{"from", {{{"collectionId", "users"}}}},
            {"where",
             {{"compositeFilter",
               {{"op", "AND"},
                {"filters",
                 {bound("GREATER_THAN_OR_EQUAL", prefix),
                  bound("LESS_THAN_OR_EQUAL", prefix + QChar(0xF8FF))}}}}}},
            {"orderBy", {{{"field", {{"fieldPath", field}}}, {"direction", "ASCENDING"}}}},
            {"limit", limit}};
}

nlohmann::json planCountQuery(const QStringList& values)
{
    nlohmann::json query{{"from", {{{"collectionId", "users"}}}}};
    if (values.isEmpty())
        return query;
    std::vector<docvalue::Value> items;
    for (const QString& v : values)
        items.push_back(docvalue::text(v));
    query["where"] = {{"fieldFilter",
                       {{"field", {{"fieldPath", "subscriptionPlan"}}},
                        {"op", "IN"},
                        {"value", docvalue::array(items)}}}};
    return query;
}

// Collects documents by ID; a later copy replaces an earlier one.
using DocumentMap = std::map<QString, DocumentSnapshot>;

std::vector<DocumentSnapshot> valuesOf(const DocumentMap& map)
{
    std::vector<DocumentSnapshot> out;
    for (const auto& [id, document] : map)
        out.push_back(document);
    return out;
}

} // namespace

QString FramboltAdminUserServiceError::description() const
{
    switch (kind) {
    case Kind::firebaseUnavailable:
        return QStringLiteral("Frambolt account services are unavailable for this build.");
    case Kind::userNotFound: return QStringLiteral("Frambolt could not find that user.");
    case Kind::document: break;
    }
    return document.description();
}

FramboltAdminUserService::FramboltAdminUserService(DocumentClient* documents, QObject* parent)
    : QObject(parent), m_documents(documents),
      m_usage(new FramboltAIUsageService(documents, {}, this))
{
}

bool FramboltAdminUserService::isConfigured() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_documents && m_documents->hasStore();
}

bool FramboltAdminUserService::isSingleDocumentID(const QString& text)
{
    return !text.isEmpty() && !text.contains(QLatin1Char('/')) && text != QLatin1String(".") &&
           text != QLatin1String("..") && text.toUtf8().size() <= 1500;
}

void FramboltAdminUserService::sortByCreationDateDescending(
    std::vector<DocumentSnapshot>& documents)
{
    std::vector<std::pair<std::optional<QDateTime>, DocumentSnapshot*>> keyed;
    for (DocumentSnapshot& d : documents)
        keyed.emplace_back(ManagedUserDocument::sortDate(d.fields), &d);
    std::vector<DocumentSnapshot> sorted;
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const qint64 da = a.first ? a.first->toMSecsSinceEpoch() : LLONG_MIN;
        const qint64 db = b.first ? b.first->toMSecsSinceEpoch() : LLONG_MIN;
        if (da != db)
            return da > db;
        return idOf(*a.second) < idOf(*b.second);
    });
    for (const auto& [date, d] : keyed)
        sorted.push_back(std::move(*d));
    documents = std::move(sorted);
}

void FramboltAdminUserService::later(std::function<void()> work)
{
    QTimer::singleShot(0, this, std::move(work));
}

void FramboltAdminUserService::getWithRetry(const QString& path,
                                            DocumentClient::Callback<DocumentSnapshot> done)
{
    QPointer<FramboltAdminUserService> self(this);
    m_documents->get(path, [self, path, done](std::expected<DocumentSnapshot, DocumentError> r) {
        if (r || !self) {
            done(std::move(r));
            return;
        }
        // One more read on any error: the REST interface has no cache to fall back on.
        self->m_documents->get(path, done);
    });
}

void FramboltAdminUserService::latestDocuments(const nlohmann::json& query,
                                               DocumentClient::Callback<Documents> done)
{
    QPointer<FramboltAdminUserService> self(this);
    m_documents->runQuery({}, query,
                          [self, query, done](std::expected<Documents, DocumentError> r) {
                              if (r || !self || r.error().code == DocumentError::permissionDenied) {
                                  done(std::move(r));
                                  return;
                              }
                              self->m_documents->runQuery({}, query, done);
                          });
}

void FramboltAdminUserService::fetchRecentUserDocuments(int limit,
                                                        DocumentClient::Callback<Documents> done)
{
    const int n = std::max(limit, 1);
    QPointer<FramboltAdminUserService> self(this);
    latestDocuments(orderedQuery("createdAt", n), [self, n, done](auto byCreation) {
        if (!byCreation || !self) {
            done(std::move(byCreation));
            return;
        }
        auto map = std::make_shared<DocumentMap>();
        for (DocumentSnapshot& d : *byCreation)
            (*map)[idOf(d)] = std::move(d);
        const auto finish = [map, n, done] {
            Documents documents = valuesOf(*map);
            sortByCreationDateDescending(documents);
            if (documents.size() > std::size_t(n))
                documents.resize(std::size_t(n));
            done(std::move(documents));
        };
        if (map->size() >= std::size_t(n)) {
            finish();
            return;
        }
        // Accounts without a creation date reach the list through their last sign-in.
        self->latestDocuments(orderedQuery("lastSignInTime", n), [map, finish](auto bySignIn) {
            if (bySignIn)
                for (DocumentSnapshot& d : *bySignIn)
                    (*map)[idOf(d)] = std::move(d);
            finish();
        });
    });
}

void FramboltAdminUserService::managedUser(const DocumentSnapshot& document,
                                           std::function<void(FramboltManagedUser)> done)
{
    const QString id = idOf(document);
    const docvalue::Fields fields =
        document.fields.is_object() ? document.fields : docvalue::Fields::object();
    const FramboltUserProfile profile = ManagedUserDocument::profile(fields);
    // The usage document is only read: its counters are shown as stored.
    getWithRetry(kUsage + QLatin1Char('/') + id, [id, fields, profile, done](auto usage) {
        const FramboltAIUsageSummary summary =
            usage ? FramboltAIUsageSummary::fromUsageData(
                        usage->exists ? std::optional(usage->fields) : std::nullopt, profile)
                  : FramboltAIUsageSummary::empty(profile);
        done(ManagedUserDocument::managedUser(id, fields, summary));
    });
}

void FramboltAdminUserService::managedUsers(
    Documents documents, std::function<void(std::vector<FramboltManagedUser>)> done)
{
    // One document at a time, in order.
    struct Run {
        Documents documents;
        std::vector<FramboltManagedUser> users;
        std::function<void(std::vector<FramboltManagedUser>)> done;
        std::function<void()> next;
    };
    auto run = std::make_shared<Run>(Run{std::move(documents), {}, std::move(done), {}});
    QPointer<FramboltAdminUserService> self(this);
    run->next = [run, self] {
        if (!self)
            return;
        if (run->users.size() == run->documents.size()) {
            auto finished = std::move(run->done);
            auto users = std::move(run->users);
            // Breaks the cycle; the closure running now ends with this scope.
            auto ending = std::move(run->next);
            finished(std::move(users));
            return;
        }
        self->managedUser(run->documents[run->users.size()], [run](FramboltManagedUser user) {
            run->users.push_back(std::move(user));
            run->next();
        });
    };
    run->next();
}

void FramboltAdminUserService::fetchRecentUsers(int limit,
                                                Callback<std::vector<FramboltManagedUser>> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!isConfigured()) {
        later([done] {
            done(std::unexpected(FramboltAdminUserServiceError::of(
                FramboltAdminUserServiceError::Kind::firebaseUnavailable)));
        });
        return;
    }
    QPointer<FramboltAdminUserService> self(this);
    fetchRecentUserDocuments(limit, [self, done](auto documents) {
        if (!self)
            return;
        if (!documents) {
            done(std::unexpected(FramboltAdminUserServiceError::of(documents.error())));
            return;
        }
        self->managedUsers(std::move(*documents), [done](auto users) { done(std::move(users)); });
    });
}

void FramboltAdminUserService::searchUsers(const QString& text, int limit,
                                           Callback<std::vector<FramboltManagedUser>> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!isConfigured()) {
        later([done] {
            done(std::unexpected(FramboltAdminUserServiceError::of(
                FramboltAdminUserServiceError::Kind::firebaseUnavailable)));
        });
        return;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        fetchRecentUsers(limit, std::move(done));
        return;
    }
    const int n = std::max(limit, 1);
    auto map = std::make_shared<DocumentMap>();
    QPointer<FramboltAdminUserService> self(this);
    const auto fail = [done](DocumentError error) {
        done(std::unexpected(FramboltAdminUserServiceError::of(std::move(error))));
    };
    const auto finish = [self, map, n, done] {
        if (!self)
            return;
        Documents documents = valuesOf(*map);
        sortByCreationDateDescending(documents);
        if (documents.size() > std::size_t(n))
            documents.resize(std::size_t(n));
        self->managedUsers(std::move(documents), [done](auto users) { done(std::move(users)); });
    };
    // The recent-accounts fallback finds text anywhere in the newest accounts.
    const auto fallback = [self, map, limit, trimmed, fail, finish] {
        if (!self)
            return;
        if (map->size() >= std::size_t(std::max(limit, 0))) {
            finish();
            return;
        }
        self->fetchRecentUserDocuments(
            std::max(limit, 100), [map, trimmed, fail, finish](auto recent) {
                if (!recent) {
                    fail(recent.error());
                    return;
                }
                for (DocumentSnapshot& d : *recent)
                    if (ManagedUserDocument::matchesSearch(idOf(d), d.fields, trimmed))
                        (*map)[idOf(d)] = std::move(d);
                finish();
            });
    };
    // Prefix queries: the text as typed, then lower-cased, each on e-mail then name.
    auto queries = std::make_shared<std::vector<nlohmann::json>>();
    QStringList terms{trimmed};
    if (trimmed.toLower() != trimmed)
        terms << trimmed.toLower();
    for (const QString& term : terms)
        for (const char* field : {"email", "displayName"})
            queries->push_back(prefixQuery(field, term, n));
    auto runQueries = std::make_shared<std::function<void(std::size_t)>>();
    *runQueries = [self, map, queries, runQueries, fail, fallback](std::size_t index) {
        if (!self)
            return;
        if (index == queries->size()) {
            // Breaks the cycle; the closure running now ends with this scope.
            const auto next = fallback;
            auto ending = std::move(*runQueries);
            next();
            return;
        }
        self->latestDocuments((*queries)[index], [map, runQueries, index, fail](auto documents) {
            if (!documents) {
                fail(documents.error());
                *runQueries = nullptr;
                return;
            }
            for (DocumentSnapshot& d : *documents)
                (*map)[idOf(d)] = std::move(d);
            if (*runQueries)
                (*runQueries)(index + 1);
        });
    };
    // The direct look-up only for text that names one document; its failure is ignored.
    if (!isSingleDocumentID(trimmed)) {
        later([runQueries] {
            if (*runQueries)
                (*runQueries)(0);
        });
        return;
    }
    getWithRetry(kUsers + QLatin1Char('/') + trimmed, [map, runQueries](auto document) {
        if (document && document->exists)
            (*map)[idOf(*document)] = std::move(*document);
        if (*runQueries)
            (*runQueries)(0);
    });
}

void FramboltAdminUserService::fetchUser(const QString& userID,
                                         Callback<std::optional<FramboltManagedUser>> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!isConfigured()) {
        later([done] {
            done(std::unexpected(FramboltAdminUserServiceError::of(
                FramboltAdminUserServiceError::Kind::firebaseUnavailable)));
        });
        return;
    }
    if (!isSingleDocumentID(userID)) {
        later([done] { done(std::optional<FramboltManagedUser>()); });
        return;
    }
    QPointer<FramboltAdminUserService> self(this);
    getWithRetry(kUsers + QLatin1Char('/') + userID, [self, done](auto document) {
        if (!self)
            return;
        if (!document) {
            done(std::unexpected(FramboltAdminUserServiceError::of(document.error())));
            return;
        }
        if (!document->exists) {
            done(std::optional<FramboltManagedUser>());
            return;
        }
        self->managedUser(*document, [done](FramboltManagedUser user) { done(std::move(user)); });
    });
}

void FramboltAdminUserService::fetchPlanCounts(Callback<FramboltManagedUserPlanCounts> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!isConfigured()) {
        later([done] {
            done(std::unexpected(FramboltAdminUserServiceError::of(
                FramboltAdminUserServiceError::Kind::firebaseUnavailable)));
        });
        return;
    }
    // The three counts run at once; the answer waits for all, and any failure wins.
    struct Counts {
        std::array<std::optional<std::expected<std::int64_t, DocumentError>>, 3> results;
        Callback<FramboltManagedUserPlanCounts> done;
    };
    auto counts = std::make_shared<Counts>();
    counts->done = std::move(done);
    const std::array<QStringList, 3> filters{
        QStringList{},
        {QStringLiteral("pro"), QStringLiteral("Pro"), QStringLiteral("PRO")},
        {QStringLiteral("pro_plus"), QStringLiteral("pro+"), QStringLiteral("pro plus"),
         QStringLiteral("Pro+"), QStringLiteral("Pro Plus"), QStringLiteral("PRO_PLUS")}};
    for (std::size_t i = 0; i < 3; ++i) {
        m_documents->count({}, planCountQuery(filters[i]), [counts, i](auto result) {
            counts->results[i] = std::move(result);
            if (std::any_of(counts->results.begin(), counts->results.end(),
                            [](const auto& r) { return !r; }))
                return;
            for (const auto& r : counts->results)
                if (!*r) {
                    counts->done(std::unexpected(FramboltAdminUserServiceError::of(r->error())));
                    return;
                }
            counts->done(FramboltManagedUserPlanCounts::fromCounts(
                **counts->results[0], **counts->results[1], **counts->results[2]));
        });
    }
}

void FramboltAdminUserService::updatePlan(const QString& userID,
                                          FramboltSubscriptionPlanOption plan,
                                          Callback<FramboltManagedUser> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!isConfigured()) {
        later([done] {
            done(std::unexpected(FramboltAdminUserServiceError::of(
                FramboltAdminUserServiceError::Kind::firebaseUnavailable)));
        });
        return;
    }
    if (!isSingleDocumentID(userID)) {
        later([done] {
            done(std::unexpected(FramboltAdminUserServiceError::of(
                FramboltAdminUserServiceError::Kind::userNotFound)));
        });
        return;
    }
    const bool paid = plan != FramboltSubscriptionPlanOption::free;
    DocumentWrite user;
    user.path = kUsers + QLatin1Char('/') + userID;
    user.fields = {{"subscriptionPlan", docvalue::text(planValue(plan))},
                   {"subscriptionStatus",
                    docvalue::text(paid ? QStringLiteral("active") : QStringLiteral("inactive"))}};
    user.serverTimestampFields = {QStringLiteral("subscriptionUpdatedAt")};
    // A change to free keeps the stored cycle anchor.
    if (paid)
        user.serverTimestampFields << QStringLiteral("subscriptionCycleAnchorAt");
    DocumentWrite usage;
    usage.path = kUsage + QLatin1Char('/') + userID;
    usage.fields = {{"usageCycleNeedsPlanReview", docvalue::boolean(true)}};
    usage.serverTimestampFields = {QStringLiteral("usageCycleUpdatedAt")};
    QPointer<FramboltAdminUserService> self(this);
    m_documents->commit({user, usage}, [self, userID, done](auto committed) {
        if (!self)
            return;
        if (!committed) {
            done(std::unexpected(FramboltAdminUserServiceError::of(committed.error())));
            return;
        }
        self->fetchUser(userID, [done](auto user) {
            if (!user)
                done(std::unexpected(user.error()));
            else if (!*user)
                done(std::unexpected(FramboltAdminUserServiceError::of(
                    FramboltAdminUserServiceError::Kind::userNotFound)));
            else
                done(std::move(**user));
        });
    });
}

} // namespace frambolt
