// The publish panel's small rules: chapter stamps, keyword lists, credentials, token estimates,
// the visible status line and the cover progress bar.

#include "core/clock_text.h"
#include "editor/model/publish/publish_panel_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace frambolt {
namespace {

TEST(PublishPanelRulesTest, ChapterStampsCutTheFractionAndReadOddStartsAsZero)
{
    // Whole seconds are split into hours, minutes and seconds, so 3725 = 1 × 3600 + 2 × 60 + 5
    // reads 1:02:05. Hours appear from 3600 on without a leading zero, while minutes and seconds
    // keep two digits. A fraction is cut, not rounded: 59.99 stays at 00:59.
    const struct {
        // Converting NaN, an infinity or 1e19 to a signed 64-bit integer is undefined in C++, so
        // such starts have to be caught before the conversion. They read as zero, like a negative
        // start.
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {59.99, "00:59"},
        {75.9, "01:15"},
        {3599, "59:59"},
        {3600, "1:00:00"},
        {3725, "1:02:05"},
        {36000, "10:00:00"},
        {-4, "00:00"},
        {std::nan(""), "00:00"},
        {std::numeric_limits<double>::infinity(), "00:00"},
        {-std::numeric_limits<double>::infinity(), "00:00"},
        {1e19, "00:00"}, // beyond a signed 64-bit whole number
    };
    for (const auto& c : cases)
        EXPECT_EQ(projectPublishFormattedTimestamp(c.seconds), QString::fromLatin1(c.text))
            << c.seconds;
    // The progress clock's text (shared with the assistant) from core.
    EXPECT_EQ(elapsedClockText(3599), QStringLiteral("59:59"));
    EXPECT_EQ(elapsedClockText(3600), QStringLiteral("1:00:00"));
}

TEST(PublishPanelRulesTest, KeywordsSplitAtCommasAndLineBreaksKeepingTheFirstOfRepeats)
{
    using List = std::vector<QString>;
    // The second "a" is dropped as a repeat but "A" stays, since the comparison minds case.
    EXPECT_EQ(projectPublishKeywordsArray(QStringLiteral("a,a,A")), (List{"a", "A"}));
    // Blanks are trimmed before the comparison, so the last " ui" is a repeat of "ui". The empty
    // piece between the two commas is dropped, and the order of first appearance is kept.
    EXPECT_EQ(projectPublishKeywordsArray(QStringLiteral("tool, ui\nTool,, ui")),
              (List{"tool", "ui", "Tool"}));
    // Separators and blanks alone give an empty list, not a list holding an empty string.
    EXPECT_EQ(projectPublishKeywordsArray(QStringLiteral(" ,\n,, \n")), List{});
    EXPECT_EQ(projectPublishKeywordsArray(QStringLiteral("a b; c")), (List{"a b; c"}));
}

TEST(PublishPanelRulesTest, EnvironmentCredentialWinsUnlessBlank)
{
    // The stored value has blanks around it too, so the checks below show that whichever value
    // wins is trimmed.
    const auto stored = std::optional<QString>(QStringLiteral(" stored \n"));
    EXPECT_EQ(preferredProjectPublishSecret(QStringLiteral(" env "), stored),
              QStringLiteral("env"));
    // A variable set to nothing but blanks counts as unset and cannot hide the stored value.
    EXPECT_EQ(preferredProjectPublishSecret(QStringLiteral(" \n\t"), stored),
              QStringLiteral("stored"));
    EXPECT_EQ(preferredProjectPublishSecret(std::nullopt, stored), QStringLiteral("stored"));
    // With both blank the result is no value at all, so a caller can test the optional and need
    // not look for an empty string.
    EXPECT_EQ(preferredProjectPublishSecret(QStringLiteral(" "), QStringLiteral(" ")),
              std::nullopt);
}

TEST(PublishPanelRulesTest, ShareTitleFallsBackToTheFileNameThenAFixedTitle)
{
    const QUrl video = QUrl::fromLocalFile(QStringLiteral("/tmp/Demo take.mp4"));
    EXPECT_EQ(projectPublishShareTitle(QStringLiteral(" Launch "), video),
              QStringLiteral("Launch"));
    EXPECT_EQ(projectPublishShareTitle(QStringLiteral("  \n"), video), QStringLiteral("Demo take"));
    // Without its ending this file name is a single blank, which trims to nothing, so the last
    // fallback is reached.
    EXPECT_EQ(projectPublishShareTitle({}, QUrl::fromLocalFile(QStringLiteral("/tmp/ .mp4"))),
              QStringLiteral("Frambolt video"));
}

TEST(PublishPanelRulesTest, TokenEstimateHasAFloorAndCountsThePreviewPicture)
{
    // The input is a quarter of the characters rounded up, raised to at least 1000, plus 300 for a
    // picture; the total adds 800. So 4001 characters give 1001 and 1801, while 2000 would give
    // 500 and are raised to 1000, or 1300 with the picture.
    const struct {
        std::int64_t characters;
        bool image;
        std::int64_t input;
        std::int64_t total;
    } cases[] = {
        {2000, false, 1000, 1800}, {2000, true, 1300, 2100},  {6000, false, 1500, 2300},
        {0, false, 1000, 1800},    {4001, false, 1001, 1801},
    };
    for (const auto& c : cases)
        EXPECT_EQ(projectPublishMetadataTokenEstimate(c.characters, c.image),
                  (PublishMetadataTokenEstimate{c.input, c.total}))
            << c.characters << " " << c.image;
}

TEST(PublishPanelRulesTest, InstructionsStartWithThePromptOrTheRequirements)
{
    // A prompt of blanks counts as none: the text opens with the heading, with no empty line
    // before it.
    const QString bare = projectPublishComposedMetadataInstructions(QStringLiteral("  \n"));
    EXPECT_TRUE(bare.startsWith(QStringLiteral("Requirements:\n- Start the YouTube title")));
    EXPECT_EQ(bare.count(QLatin1Char('\n')), 6);
    const QString prompted =
        projectPublishComposedMetadataInstructions(QStringLiteral(" Be brief "));
    EXPECT_TRUE(prompted.startsWith(QStringLiteral("Be brief\nRequirements:\n")));
    EXPECT_TRUE(prompted.endsWith(QStringLiteral("- Do not use emojis, hashtags, or @mentions in "
                                                 "the X post.")));
}

TEST(PublishPanelRulesTest, StatusLineHidesProgressWhileGeneratingAndTheDefaultCoverNotice)
{
    const QString text = QStringLiteral("Posted to X.");
    EXPECT_EQ(projectPublishVisibleStatusMessage(text, false, false), text);
    // The last flag hides the text, and the flag before it overrides that, as the next check
    // shows.
    EXPECT_EQ(projectPublishVisibleStatusMessage(text, false, true), std::nullopt);
    EXPECT_EQ(projectPublishVisibleStatusMessage(text, true, true), text);
    // An empty text gives no line even with the overriding flag set.
    EXPECT_EQ(projectPublishVisibleStatusMessage(QString(), true, false), std::nullopt);
    EXPECT_EQ(projectPublishVisibleStatusMessage(std::nullopt, false, false), std::nullopt);
    EXPECT_EQ(projectPublishVisibleStatusMessage(kHiddenDefaultCoverStatus, false, false),
              std::nullopt);
}

TEST(PublishPanelRulesTest, ProgressBarFillsAtTheExpectedTimeAndStaysEmptyWithoutOne)
{
    EXPECT_DOUBLE_EQ(projectPublishProgressValue(60, 120), 0.5);
    EXPECT_DOUBLE_EQ(projectPublishProgressValue(120, 120), 1.0);
    EXPECT_DOUBLE_EQ(projectPublishProgressValue(500, 120), 1.0);
    EXPECT_DOUBLE_EQ(projectPublishProgressValue(-3, 120), 0.0);
    // An expected time of zero must give an empty bar instead of a division by zero.
    EXPECT_DOUBLE_EQ(projectPublishProgressValue(50, 0), 0.0);
}

TEST(PublishPanelRulesTest, GeneratedMetadataIsAnyCopyOrChapter)
{
    ProjectPublishForm form;
    EXPECT_FALSE(projectPublishHasGeneratedMetadata(form));
    // Keyword text that splits into nothing and a title of blanks do not count as copy, so a form
    // the user merely typed blanks into still reads as empty.
    form.keywordsText = QStringLiteral(" , \n");
    form.title = QStringLiteral("  ");
    EXPECT_FALSE(projectPublishHasGeneratedMetadata(form));
    // The chapter has a null title and the other fields are still blank, so its presence alone
    // turns the answer.
    form.chapters = {{12, QString()}};
    EXPECT_TRUE(projectPublishHasGeneratedMetadata(form));
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

TEST(PublishPanelRulesTest, SavedChapterStartsAreFiniteAndNotNegative)
{
    ProjectPublishForm form;
    // A start that is not finite or is below zero becomes 0 and keeps its chapter, whereas a
    // chapter whose title trims to nothing is dropped: five go in, four come out. The 12.5 keeps
    // its fraction, which is cut just in the displayed stamp.
    form.chapters = {{std::nan(""), QStringLiteral("a")},
                     {std::numeric_limits<double>::infinity(), QStringLiteral("b")},
                     {-3, QStringLiteral("c")},
                     {12.5, QStringLiteral(" d ")},
                     {4, QStringLiteral("  ")}};
    const auto saved = currentProjectPublishState(form);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->chapters,
              (std::vector<ZelProjectPublishChapter>{{0, "a"}, {0, "b"}, {0, "c"}, {12.5, "d"}}));
}

} // namespace
} // namespace frambolt
