/*
 * Builds a user profile from a loosely typed document in which one fact may appear under several
 * names and as several types. profile() asks for each field, value() follows a dotted path to it,
 * and dateValue, boolValue and roles convert what was found. No field is required: one that is
 * missing or unusable ends up as no value, false or an empty list. No state is kept apart from the
 * two constant lists of paths.
 */
#include "cloud/user_profile_document.h"

#include "core/json.h"

#include <cmath>

namespace frambolt {

namespace {

// Seconds since 1970 to an instant; values above 9,999,999,999 are milliseconds.
std::optional<QDateTime> dateFromNumber(double number)
{
    // Zero stands for "not set", not for 1 January 1970. NaN has to be stopped here, since it
    // would pass both range comparisons below and reach the integer cast, which is undefined for
    // it.
    if (!std::isfinite(number) || number == 0)
        return std::nullopt;
    // 1,700,000,000 is taken as seconds and 1,700,000,000,000 is divided by 1000 first; both end
    // as the same instant. Negative numbers are always read as seconds.
    const double seconds = number > 9'999'999'999.0 ? number / 1000.0 : number;
    const double msecs = std::round(seconds * 1000.0);
    // Beyond this the instant cannot be represented; such a value is no date.
    constexpr double limit = 9.0e18;
    // The limit lies below the largest qint64, about 9.22e18, which keeps the cast defined.
    if (msecs > limit || msecs < -limit)
        return std::nullopt;
    QDateTime date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs), Qt::UTC);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

// The order is the preference, since dateValue stops at the first path that gives a date: a
// document with both subscriptionCycleAnchorAt and currentPeriodStart uses the former. Moving an
// entry can therefore change the date of existing profiles. Entries with a dot are looked up in
// nested maps.
const QStringList& UserProfileDocument::anchorKeyPaths()
{
    static const QStringList paths{
        QStringLiteral("subscriptionCycleAnchorAt"),
        QStringLiteral("subscriptionAnchorAt"),
        QStringLiteral("subscriptionStartedAt"),
        QStringLiteral("subscriptionStartDate"),
        QStringLiteral("subscriptionActivatedAt"),
        QStringLiteral("subscriptionCurrentPeriodStart"),
        QStringLiteral("currentPeriodStart"),
        QStringLiteral("stripeCurrentPeriodStart"),
        QStringLiteral("subscription.currentPeriodStart"),
        QStringLiteral("subscription.currentPeriodStartAt"),
        QStringLiteral("billing.currentPeriodStart"),
        QStringLiteral("billing.currentPeriodStartAt"),
    };
    return paths;
}

// Ordered by preference like the anchor paths, with the top-level names before the nested ones.
const QStringList& UserProfileDocument::renewalKeyPaths()
{
    static const QStringList paths{
        QStringLiteral("subscriptionRenewalAt"),
        QStringLiteral("subscriptionRenewalDate"),
        QStringLiteral("subscriptionCurrentPeriodEnd"),
        QStringLiteral("currentPeriodEnd"),
        QStringLiteral("stripeCurrentPeriodEnd"),
        QStringLiteral("subscription.currentPeriodEnd"),
        QStringLiteral("subscription.currentPeriodEndAt"),
        QStringLiteral("subscription.nextResetAt"),
        QStringLiteral("subscription.nextResetDate"),
        QStringLiteral("billing.currentPeriodEnd"),
        QStringLiteral("billing.currentPeriodEndAt"),
    };
    return paths;
}

FramboltUserProfile UserProfileDocument::profile(const docvalue::Fields& fields)
{
    const auto textAt = [&](const char* key) -> std::optional<QString> {
        if (auto v = value(fields, QString::fromLatin1(key)))
            return docvalue::asText(*v);
        return std::nullopt;
    };

    FramboltUserProfile p;
    p.subscriptionPlan = textAt("subscriptionPlan");
    p.subscriptionStatus = textAt("subscriptionStatus");
    p.subscriptionAnchorDate = dateValue(fields, anchorKeyPaths());
    p.subscriptionRenewalDate = dateValue(fields, renewalKeyPaths());
    p.subscriptionUpdatedAt = dateValue(fields, {QStringLiteral("subscriptionUpdatedAt"),
                                                 QStringLiteral("subscription.updatedAt")});
    p.accountCreatedAt =
        dateValue(fields, {QStringLiteral("createdAt"), QStringLiteral("accountCreatedAt")});
    p.role = textAt("role");
    // roles() falls back on the single "role" field, so its text can appear in both p.role and
    // p.roles.
    p.roles = roles(fields);
    p.isAdminFlag = boolValue(value(fields, QStringLiteral("isAdmin")));
    return p;
}

std::optional<docvalue::Value> UserProfileDocument::value(const docvalue::Fields& fields,
                                                          const QString& keyPath)
{
    // Empty pieces are skipped: "a..b" reads like "a.b", and "" or "." finds nothing. A field
    // whose own name contains a dot cannot be reached.
    const QStringList pieces = keyPath.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty() || !fields.is_object())
        return std::nullopt;
    // A copy, because each step down replaces it with the nested map.
    docvalue::Fields current = fields;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        auto it = current.find(pieces[i].toStdString());
        if (it == current.end())
            return std::nullopt;
        // For "billing.currentPeriodEnd" the first round steps into the map under "billing" and
        // the second returns the value found there. If "billing" is not a map, there is no result.
        if (i + 1 == pieces.size())
            return *it;
        auto nested = docvalue::asMap(*it);
        if (!nested)
            return std::nullopt;
        current = std::move(*nested);
    }
    return std::nullopt;
}

std::optional<QDateTime> UserProfileDocument::dateValue(const docvalue::Fields& fields,
                                                        const QStringList& keyPaths)
{
    for (const QString& path : keyPaths) {
        // A field that is present but gives no date, such as a zero or blank text, does not end
        // the search; the next path is tried.
        if (auto date = dateValue(value(fields, path)))
            return date;
    }
    return std::nullopt;
}

std::optional<QDateTime> UserProfileDocument::dateValue(const std::optional<docvalue::Value>& v)
{
    if (!v)
        return std::nullopt;
    if (auto stamp = docvalue::asTimestamp(*v))
        return stamp->toUTC();
    if (auto number = docvalue::asNumber(*v))
        return dateFromNumber(*number);
    if (auto text = docvalue::asText(*v)) {
        const QString trimmed = text->trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        if (auto date = parseInternetDate(trimmed))
            return date->toUTC();
        bool ok = false;
        const double number = trimmed.toDouble(&ok);
        if (ok)
            return dateFromNumber(number);
    }
    return std::nullopt;
}

std::vector<QString> UserProfileDocument::roles(const docvalue::Fields& fields)
{
    // A "roles" list takes precedence even when it is empty: the result is then empty and "role"
    // is not consulted.
    if (auto list = value(fields, QStringLiteral("roles")).and_then([](const docvalue::Value& v) {
            return docvalue::asArray(v);
        })) {
        std::vector<QString> texts;
        bool allTexts = true;
        for (const auto& item : *list) {
            if (auto t = docvalue::asText(item))
                texts.push_back(*t);
            else
                allTexts = false;
        }
        // A list made up of texts only is returned untouched, blanks and outer spaces included. A
        // single item of another type switches to the cleaned form: " admin", "" and a non-text
        // item give just "admin".
        if (allTexts)
            return texts;
        std::vector<QString> trimmed;
        for (const QString& t : texts) {
            const QString s = t.trimmed();
            if (!s.isEmpty())
                trimmed.push_back(s);
        }
        return trimmed;
    }
    // Reached when "roles" is missing or is not a list.
    if (auto role = value(fields, QStringLiteral("role")).and_then([](const docvalue::Value& v) {
            return docvalue::asText(v);
        })) {
        const QString s = role->trimmed();
        if (!s.isEmpty())
            return {s};
    }
    return {};
}

bool UserProfileDocument::boolValue(const std::optional<docvalue::Value>& v)
{
    if (!v)
        return false;
    if (auto b = docvalue::asBool(*v))
        return *b;
    // Any number other than zero counts as true, so 0.5 does as well.
    if (auto n = docvalue::asNumber(*v))
        return *n != 0;
    if (auto t = docvalue::asText(*v)) {
        // " Yes " becomes "yes" and is true; text outside the three accepted words, such as "on",
        // is false.
        const QString s = t->trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("yes");
    }
    return false;
}

std::optional<QString> UserProfileDocument::displayNameFromEmail(const QString& email)
{
    // "name@host" gives "name", and text without an "@" comes back whole. Only an empty text or
    // one made up of "@" signs gives no name.
    const QStringList pieces = email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.first();
}

} // namespace frambolt
