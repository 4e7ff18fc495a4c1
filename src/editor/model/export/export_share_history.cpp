/*
 * Turns stored share records into the rows, texts and checks of the share card. The current time
 * is passed in, so one value given to all calls keeps a row's active state and its expiry text in
 * agreement.
 */
#include "editor/model/export/export_share_history.h"

#include "core/relative_date_text.h"

#include <algorithm>

namespace frambolt {

std::vector<ZelProjectPublishFramboltShare>
shownShareHistory(const std::vector<ZelProjectPublishFramboltShare>& history)
{
    // Five entries give three rows and two give two; without the limit by size the end iterator
    // would run past a short history.
    const auto count = std::min(history.size(), kShownShareHistoryRows);
    return {history.begin(), history.begin() + std::ptrdiff_t(count)};
}

QString shareDisplayTitle(const ZelProjectPublishFramboltShare& share)
{
    return share.title.isEmpty() ? QStringLiteral("Frambolt video") : share.title;
}

bool isShareActive(const ZelProjectPublishFramboltShare& share, const QDateTime& now)
{
    // The comparison is strict, so a share counts as expired from the very instant of expiresAt.
    return now < share.expiresAt;
}

QString framboltShareExpiryText(const ZelProjectPublishFramboltShare& share, const QDateTime& now)
{
    const QString prefix =
        isShareActive(share, now) ? QStringLiteral("Expires ") : QStringLiteral("Expired ");
    return prefix + abbreviatedRelativeDateText(share.expiresAt, now);
}

QString shareDateText(const QDateTime& sharedAt, const QLocale& locale)
{
    const QDateTime local = sharedAt.toLocalTime();
    // The order of month, day and year is fixed; the locale supplies the month's name and the time
    // format.
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QString emptyShareHistoryText(bool isSubmitting)
{
    return isSubmitting ? QStringLiteral("Uploading latest export...")
                        : QStringLiteral("No shared videos yet.");
}

bool isOpenableShareLink(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace frambolt
