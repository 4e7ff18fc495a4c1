#pragma once

// The account's document in the "users" collection: how it is read into a
// FramboltUserProfile. Reading is tolerant: dates are found under several key paths and
// accepted as timestamps, seconds or milliseconds (numbers or texts) and ISO 8601 texts,
// because other writers maintain the plan fields too. Pure functions; any thread.

#include "cloud/account_model.h"
#include "cloud/document_value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace frambolt {

struct UserProfileDocument {
    static constexpr const char* collection = "users";

    static FramboltUserProfile profile(const docvalue::Fields& fields);

    // Walks a "."-separated key path through nested maps; absent when any step is missing.
    static std::optional<docvalue::Value> value(const docvalue::Fields& fields,
                                                const QString& keyPath);
    // The first key path whose value converts to a date.
    static std::optional<QDateTime> dateValue(const docvalue::Fields& fields,
                                              const QStringList& keyPaths);
    static std::optional<QDateTime> dateValue(const std::optional<docvalue::Value>& value);
    static std::vector<QString> roles(const docvalue::Fields& fields);
    static bool boolValue(const std::optional<docvalue::Value>& value);

    static const QStringList& anchorKeyPaths();
    static const QStringList& renewalKeyPaths();

    // The fallback display name: the first non-empty piece of the address split at "@".
    static std::optional<QString> displayNameFromEmail(const QString& email);
};

} // namespace frambolt
