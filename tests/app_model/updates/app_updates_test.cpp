// What the update commands show: the install question and the outcome of publishing.
#include "app/model/updates/app_updates.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(AppUpdatesTest, PermissionDeniedFailures)
{
    // Neither description mentions a denial, so the error's code alone decides here. The plain
    // strings below have no code and are judged by their wording, whatever its case.
    EXPECT_TRUE(isFirebasePermissionError(DocumentError{DocumentError::permissionDenied, "x"}));
    EXPECT_FALSE(isFirebasePermissionError(DocumentError{DocumentError::notFound, "gone"}));
    const struct {
        const char* description;
        bool denied;
    } cases[] = {{"Missing or insufficient permissions.", true},
                 {"Caller is NOT AUTHORIZED", true},
                 {"PERMISSION_DENIED", true},
                 {"The network connection was lost.", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isFirebasePermissionError(QString::fromUtf8(c.description)), c.denied)
            << c.description;
}

TEST(AppUpdatesTest, PublishStatusMessages)
{
    const QString blocked = QStringLiteral(
        "Firebase blocked Frambolt from publishing this release. Allow admin read/write access "
        "to Firestore collection appReleases and admin write access to Storage path "
        "app-releases/**.");
    // With the first field true, the message is shown as it stands, even when it speaks of
    // permission.
    EXPECT_EQ(publishReleaseStatusMessage({true, std::nullopt, "Release notes are missing."}),
              "Release notes are missing.");
    EXPECT_EQ(publishReleaseStatusMessage({true, std::nullopt, "permission text of our own"}),
              "permission text of our own");
    // "Request refused" does not read as a denial, so code 7 is what brings up the blocked text.
    // Without a code the wording decides, and code 14 with neutral wording lets the message
    // through unchanged.
    EXPECT_EQ(publishReleaseStatusMessage({false, 7, "Request refused"}), blocked);
    EXPECT_EQ(publishReleaseStatusMessage({false, std::nullopt, "Not authorized."}), blocked);
    EXPECT_EQ(publishReleaseStatusMessage({false, 14, "Service unavailable"}),
              "Service unavailable");
}

TEST(AppUpdatesTest, InstallConfirmationTitle)
{
    // The title is built from the version and the number in brackets; the id does not appear in
    // it.
    EXPECT_EQ(installUpdateConfirmationTitle({"id", "2.0.1", 1042}),
              "Install Frambolt v2.0.1 (1042)?");
}

} // namespace
} // namespace frambolt
