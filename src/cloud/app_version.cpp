/*
 * Turns the version texts of the running application and of published releases into values that
 * can be ranked, sorted and shown. releaseRank folds a version and its build into one 64-bit
 * number, reading the pieces with parseDecimalInteger, and releaseSort compares those ranks first,
 * then dates, then IDs through naturalCompare. headline and publisherDisplayName fall back to
 * other fields when the preferred text is missing or blank.
 */
#include "cloud/app_version.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace frambolt {

std::optional<std::int64_t> parseDecimalInteger(QStringView text)
{
    qsizetype index = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        index = 1;
    }
    if (index == text.size())
        return std::nullopt;
    // Accumulated as a negative number so that the most negative value fits.
    std::int64_t value = 0;
    for (; index < text.size(); ++index) {
        const char16_t c = text[index].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Each step computes value * 10 - digit: "-12" goes 0, -1, -12. Both operations are
        // checked, so a number too large for 64 bits gives none instead of wrapping.
        if (__builtin_mul_overflow(value, 10, &value) ||
            __builtin_sub_overflow(value, std::int64_t(c - u'0'), &value))
            return std::nullopt;
    }
    if (negative)
        return value;
    // "+9223372036854775808" reaches this minimum without overflowing above, yet its positive
    // counterpart does not exist in 64 bits and negating it would be undefined.
    if (value == std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return -value;
}

FramboltAppVersion FramboltAppVersion::from(const QVariantMap& infoDictionary)
{
    FramboltAppVersion version;
    const QVariant shortVersion =
        infoDictionary.value(QStringLiteral("CFBundleShortVersionString"));
    if (shortVersion.typeId() == QMetaType::QString)
        version.shortVersion = shortVersion.toString();
    bool ok = false;
    const qlonglong build = infoDictionary.value(QStringLiteral("CFBundleVersion")).toLongLong(&ok);
    // A missing key or a text such as "1.2" does not convert, and the build becomes 0.
    version.buildNumber = ok ? build : 0;
    return version;
}

std::int64_t FramboltAppVersion::releaseRank(const QString& version, std::int64_t buildNumber)
{
    const QStringList pieces = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Returns 128 bits so that the products and sums below are computed in that width. "1.2.3"
    // with build 45 gives 1002003000045, and "1.2" counts as "1.2.0"; pieces after the third are
    // not read.
    const auto piece = [&](qsizetype index) -> __int128 {
        if (index >= pieces.size())
            return 0;
        return parseDecimalInteger(pieces[index]).value_or(0);
    };
    // Each product of a 64-bit piece and at most 10^12 stays far inside 128 bits.
    const __int128 rank = piece(0) * 1'000'000'000'000LL + piece(1) * 1'000'000'000LL +
                          piece(2) * 1'000'000LL + std::max<std::int64_t>(buildNumber, 0);
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    // A major of 10000000 would give 10^19, past the 64-bit maximum of about 9.22 * 10^18, and is
    // clamped to that maximum before narrowing.
    return std::int64_t(std::clamp<__int128>(rank, lowest, highest));
}

QString FramboltAppRelease::headline() const
{
    if (title && !title->trimmed().isEmpty())
        return title->trimmed();
    return QStringLiteral("Frambolt v%1 (%2)").arg(version).arg(buildNumber);
}

QStringList FramboltAppRelease::changelogLines() const
{
    static const QRegularExpression lineBreak(
        QStringLiteral("[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList lines;
    // A "\r\n" pair splits twice and leaves an empty piece between, which the empty check below
    // drops.
    for (QString line : changelog.split(lineBreak)) {
        // Markers go before trimming so that a line of only "- " leaves nothing behind.
        for (const QString& marker :
             {QStringLiteral("- "), QStringLiteral("* "), QStringLiteral("\u2022 ")})
            line.remove(marker);
        line = line.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

namespace {

// Lower-cased e-mail address → the name shown for that publisher.
const QHash<QString, QString>& publisherNameOverrides()
{
    static const QHash<QString, QString> overrides{
        {QStringLiteral("releases@frambolt.app"), QStringLiteral("Frambolt Team")}};
    return overrides;
}

// Compares text case-insensitively with every run of ASCII digits compared by its value, so
// "r10" orders after "r9".
int naturalCompare(QStringView a, QStringView b)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype iEnd = i, jEnd = j;
            while (iEnd < a.size() && isDigit(a[iEnd]))
                ++iEnd;
            while (jEnd < b.size() && isDigit(b[jEnd]))
                ++jEnd;
            QStringView x = a.sliced(i, iEnd - i), y = b.sliced(j, jEnd - j);
            while (x.size() > 1 && x[0] == u'0')
                x = x.sliced(1);
            while (y.size() > 1 && y[0] == u'0')
                y = y.sliced(1);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // order digit by digit, so digits of any length compare without conversion or
            // overflow.
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int order = x.compare(y); order != 0)
                return order < 0 ? -1 : 1;
            i = iEnd;
            j = jEnd;
            continue;
        }
        const QChar x = a[i].toCaseFolded(), y = b[j].toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    // "r010" and "r10" tie up to here; the plain comparison separates them, so 0 is returned only
    // for identical texts.
    return a.compare(b);
}

} // namespace

std::optional<QString> publisherNameOverride(const QString& email)
{
    // The address is lower-cased to match the keys, so a key added to the table must be lower-case
    // too.
    const auto found = publisherNameOverrides().constFind(email.trimmed().toLower());
    if (found == publisherNameOverrides().constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QString> FramboltAppRelease::publisherDisplayName() const
{
    if (publishedByName && !publishedByName->trimmed().isEmpty())
        return publishedByName->trimmed();
    if (!publishedByEmail)
        return std::nullopt;
    const QString address = publishedByEmail->trimmed();
    if (address.isEmpty())
        return std::nullopt;
    return publisherNameOverride(address).value_or(address);
}

bool releaseSort(const FramboltAppRelease& lhs, const FramboltAppRelease& rhs)
{
    const auto lhsRank = FramboltAppVersion::releaseRank(lhs.version, lhs.buildNumber);
    const auto rhsRank = FramboltAppVersion::releaseRank(rhs.version, rhs.buildNumber);
    if (lhsRank != rhsRank)
        return lhsRank > rhsRank;
    const auto lhsDate = lhs.publishedAt.value_or(QDateTime());
    const auto rhsDate = rhs.publishedAt.value_or(QDateTime());
    // This goes before the date comparison so that a missing date is settled by its absence alone;
    // two undated releases hold equal default dates and go on to the IDs.
    if (lhs.publishedAt.has_value() != rhs.publishedAt.has_value())
        return lhs.publishedAt.has_value();
    if (lhsDate != rhsDate)
        return lhsDate > rhsDate;
    return naturalCompare(lhs.id, rhs.id) > 0;
}

} // namespace frambolt
