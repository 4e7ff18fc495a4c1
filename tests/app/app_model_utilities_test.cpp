/*
 * Checks the helpers of app_model_utilities by calling them directly with small inputs and
 * comparing the results. The tests share no state, so they can run in any order. Only the media
 * test touches the disk: it writes its own files into a temporary folder first and then asks for
 * their sizes and lengths. Text helpers are checked on names, error wording and messages, where
 * the interesting part is which inputs are changed and which pass through untouched.
 */
#include "app/app_model_utilities.h"

#include "support/media_generator.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace app_model_utilities;

TEST(AppModelUtilitiesTest, ProjectStems)
{
    // Outer blanks are trimmed, then each forbidden character becomes an underscore, so the blank
    // ends leave no trace in the name.
    EXPECT_EQ(sanitizeProjectStem(" a/b:c "), "a_b_c");
    // Eight forbidden characters in a row give eight underscores; runs are not collapsed into one.
    EXPECT_EQ(sanitizeProjectStem("x\\?%*|\"<>y"), "x________y");
    EXPECT_EQ(sanitizeProjectStem("\n\t "), "");
    EXPECT_EQ(projectFileStem("Edit-Demo"), "Edit-Demo");
    // The prefix is added only when missing, and the check ignores case: "Edit-Demo" above keeps
    // its capital E and gets no second prefix.
    EXPECT_EQ(projectFileStem("demo"), "edit-demo");
    EXPECT_EQ(projectFileStem("  demo \n"), "edit-demo");
    EXPECT_EQ(projectFileStem("   "), "edit-Untitled");
}

TEST(AppModelUtilitiesTest, PixelSizesOfGeneratedMedia)
{
    QTemporaryDir dir;
    test::GeneratedVideo video;
    video.width = 320;
    video.height = 240;
    video.seconds = 0.5;
    video.withAudio = false;
    ASSERT_TRUE(test::generateVideo(dir.filePath("landscape.mp4"), video));
    // The same picture, to be shown turned a quarter: the stream carries a display matrix.
    ASSERT_TRUE(test::runFfmpeg({"-i", dir.filePath("landscape.mp4"), "-c", "copy",
                                 "-metadata:s:v:0", "rotate=90", dir.filePath("portrait.mp4")}));
    // A file that holds sound but no picture, used to tell "no size" apart from "file not found"
    // below.
    ASSERT_TRUE(test::generateTone(dir.filePath("tone.m4a"), 0.5));
    ASSERT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(dir.filePath("still.png")));

    EXPECT_EQ(videoPixelSize(QUrl::fromLocalFile(dir.filePath("landscape.mp4"))), QSizeF(320, 240));
    // The size is the one shown to the viewer: the stored 320 x 240 picture with a quarter turn
    // counts as 240 x 320.
    EXPECT_EQ(videoPixelSize(QUrl::fromLocalFile(dir.filePath("portrait.mp4"))), QSizeF(240, 320));
    EXPECT_FALSE(videoPixelSize(QUrl::fromLocalFile(dir.filePath("tone.m4a"))));
    EXPECT_FALSE(videoPixelSize(QUrl::fromLocalFile(dir.filePath("missing.mp4"))));

    EXPECT_EQ(imagePixelSize(QUrl::fromLocalFile(dir.filePath("still.png"))), QSizeF(64, 48));
    EXPECT_FALSE(imagePixelSize(QUrl::fromLocalFile(dir.filePath("tone.m4a"))));

    EXPECT_NEAR(loadedMediaDuration(QUrl::fromLocalFile(dir.filePath("landscape.mp4"))), 0.5, 0.1);
    // A file that cannot be loaded has the length 0, so callers need no separate error path for
    // it.
    EXPECT_EQ(loadedMediaDuration(QUrl::fromLocalFile(dir.filePath("missing.mp4"))), 0);
}

TEST(AppModelUtilitiesTest, PermissionDeniedFailures)
{
    // An error with a code is judged by that code: the text "x" gives no hint, yet the first one
    // counts as denied.
    EXPECT_TRUE(isFirebasePermissionError(DocumentError{DocumentError::permissionDenied, "x"}));
    EXPECT_FALSE(isFirebasePermissionError(DocumentError{DocumentError::notFound, "gone"}));
    // Plain text is matched by its wording without regard to case, in several spellings; an empty
    // description is not a denial.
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

TEST(AppModelUtilitiesTest, PublishStatusMessages)
{
    const QString blocked = QStringLiteral(
        "Firebase blocked Frambolt from publishing this release. Allow admin read/write access "
        "to Firestore collection appReleases and admin write access to Storage path "
        "app-releases/**.");
    EXPECT_EQ(publishReleaseStatusMessage({true, std::nullopt, "Release notes are missing."}),
              "Release notes are missing.");
    // When the first field is true the message passes through as it is, even if it contains the
    // word "permission".
    EXPECT_EQ(publishReleaseStatusMessage({true, std::nullopt, "permission text of our own"}),
              "permission text of our own");
    // A refusal is recognised either by the code 7 or, with no code at all, by the wording; other
    // failures keep their own text.
    EXPECT_EQ(publishReleaseStatusMessage({false, 7, "Request refused"}), blocked);
    EXPECT_EQ(publishReleaseStatusMessage({false, std::nullopt, "Not authorized."}), blocked);
    EXPECT_EQ(publishReleaseStatusMessage({false, 14, "Service unavailable"}),
              "Service unavailable");
}

TEST(AppModelUtilitiesTest, InstallConfirmationTitle)
{
    EXPECT_EQ(installUpdateConfirmationTitle({"id", "2.0.1", 1042}), "Install Frambolt v2.0.1 (1042)?");
}

} // namespace
} // namespace frambolt
