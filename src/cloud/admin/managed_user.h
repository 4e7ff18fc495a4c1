#pragma once

// An account as the administration windows show it, read from its document in "users":
// documents are loosely typed (missing or null fields, stray spaces, dates as timestamps,
// texts or numbers, nested maps reached by dotted key paths), so every reader here is
// tolerant and never fails. Pure functions; any thread.

#include "cloud/account_model.h"
#include "cloud/ai_usage_summary.h"
#include "cloud/document_value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace frambolt {

struct FramboltManagedUser {
    QString id; // the document's ID: the user ID
    std::optional<QString> email;
    std::optional<QString> displayName;
    FramboltUserProfile profile;
    FramboltAIUsageSummary aiUsageSummary;
    std::optional<QDateTime> lastSignInAt;
    std::optional<QDateTime> createdAt;

    // The e-mail, or "Email unavailable".
    QString emailDisplay() const;
    bool operator==(const FramboltManagedUser&) const = default;
};

struct FramboltManagedUserPlanCounts {
    std::int64_t all = 0;
    std::int64_t free = 0;
    std::int64_t pro = 0;
    std::int64_t proPlus = 0;

    // Totals from the three counts: free is what the paid plans leave, never below 0.
    static FramboltManagedUserPlanCounts fromCounts(std::int64_t all, std::int64_t pro,
                                                    std::int64_t proPlus);
    bool operator==(const FramboltManagedUserPlanCounts&) const = default;
};

namespace ManagedUserDocument {

// Non-empty trimmed text; null, numbers and other kinds give none.
std::optional<QString> stringValue(const std::optional<docvalue::Value>& value);
// The profile as administration reads it: like the account's own reading, but plan, status
// and role are trimmed and empty text or null counts as absent.
FramboltUserProfile profile(const docvalue::Fields& fields);
// The record of one document (without its usage, which the caller reads).
FramboltManagedUser managedUser(const QString& id, const docvalue::Fields& fields,
                                const FramboltAIUsageSummary& usage);
// The date a listing sorts by: "createdAt", "accountCreatedAt", then "lastSignInTime".
std::optional<QDateTime> sortDate(const docvalue::Fields& fields);
// Whether the ID, e-mail or display name contains the trimmed text, in any letter case (a
// blank text matches every document).
bool matchesSearch(const QString& id, const docvalue::Fields& fields, const QString& searchText);

} // namespace ManagedUserDocument

} // namespace frambolt
