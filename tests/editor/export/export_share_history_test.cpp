// The share card's rules: which rows, titles, expiry wording and which links may open.

#include "editor/model/export/export_share_history.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(ExportShareHistory, RowsTitlesAndExpiry)
{
    // The IDs run from "0" to "4" in list order, so the rows that come back show which end of the
    // history was kept.
    std::vector<ZelProjectPublishFramboltShare> history(5);
    for (int i = 0; i < 5; ++i)
        history[std::size_t(i)].shareID = QString::number(i);
    // Five entries are cut to three, starting from the front of the list; a history of two is
    // shorter than the limit and comes back whole.
    const auto shown = shownShareHistory(history);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.front().shareID, "0");
    EXPECT_EQ(shownShareHistory({history.begin(), history.begin() + 2}).size(), 2u);

    ZelProjectPublishFramboltShare share;
    EXPECT_EQ(shareDisplayTitle(share), "Frambolt video");
    share.title = QStringLiteral("Demo");
    EXPECT_EQ(shareDisplayTitle(share), "Demo");

    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    // That is 18120 seconds, or 5 hours and 2 minutes; the text gives whole hours and drops the
    // remainder.
    share.expiresAt = now.addSecs(5 * 3600 + 120);
    EXPECT_TRUE(isShareActive(share, now));
    EXPECT_EQ(framboltShareExpiryText(share, now), "Expires in 5 hr.");
    share.expiresAt = now.addDays(-2);
    EXPECT_FALSE(isShareActive(share, now));
    EXPECT_EQ(framboltShareExpiryText(share, now), "Expired 2 days ago");
    share.expiresAt = now; // the moment itself has passed
    EXPECT_FALSE(isShareActive(share, now));
}

TEST(ExportShareHistory, OnlyWebLinksWithAHostMayOpen)
{
    const struct {
        const char* url;
        bool openable;
    } table[] = {
        {"https://share.example/v/1", true},  {"HTTP://share.example/v", true},
        {"file:///etc/passwd", false},        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},   {"ftp://share.example/v", false},
        {"https:///no-host", false},          {"", false},
        {"frambolt://open?project=1", false},
    };
    for (const auto& row : table)
        EXPECT_EQ(isOpenableShareLink(QUrl(QString::fromLatin1(row.url))), row.openable) << row.url;
}

} // namespace
} // namespace frambolt
