/*
 * Pins the exact text that the publish formatters produce from loosely structured model output.
 * Posts, descriptions and cover texts are split, cleaned and put into a fixed layout, with default
 * sentences where a part is missing. The last test covers the step that tidies a whole package and
 * refuses one without a description. The functions are called directly with literal input, so no
 * server or shared state is involved.
 */
#include "cloud/ai/publish_metadata_formatter.h"
#include "cloud/ai/publish_package.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

namespace F = PublishMetadataFormatter;

// Support for these properties depends on the PCRE2 library behind QRegularExpression, and without
// it the pattern is invalid. The digits in the second text matter because the broader Emoji
// property would match them.
TEST(PublishMetadataFormatter, TheRegularExpressionLibraryKnowsEmojiProperties)
{
    const QRegularExpression emoji(
        QStringLiteral("\\p{Emoji_Presentation}|\\p{Extended_Pictographic}"));
    ASSERT_TRUE(emoji.isValid()) << emoji.errorString().toStdString();
    EXPECT_TRUE(emoji.match(QString::fromUtf8("\xF0\x9F\x9A\x80")).hasMatch()); // rocket
    EXPECT_FALSE(emoji.match(QStringLiteral("plain text 123")).hasMatch());
}

TEST(PublishMetadataFormatter, XPosts)
{
    struct Case {
        QString in;
        QString expected;
    };
    const QString defaultDepth = "See the full breakdown to follow the workflow step by step.";
    const QString defaultCall = "Watch the full video for the complete walkthrough.";
    // The layout is a hook, up to three middle lines and a call to action. In the second row
    // "Four" would be a fourth middle line and is dropped, and a default call is added. A single
    // paragraph is split into sentences instead. A post made only of an emoji, a tag and a mention
    // ends up empty and gets no defaults. "C#" survives because its "#" does not start a tag,
    // while "(@mention)" goes together with its brackets.
    const std::vector<Case> cases{
        {QString::fromUtf8("Ship captions fast \xF0\x9F\x9A\x80 #captions\nOne pass.\nNo edits.\n"
                           "Watch the demo."),
         "Ship captions fast\n\nOne pass.\nNo edits.\n\nWatch the demo."},
        {"Hook\nOne\nTwo\nThree\nFour", "Hook\n\nOne\nTwo\nThree\n\n" + defaultCall},
        {"Just one sentence here.",
         "Just one sentence here.\n\n" + defaultDepth + "\n\n" + defaultCall},
        {"Captions are easy. They save time. Try it today.",
         "Captions are easy.\n\nThey save time.\n\nTry it today."},
        {QString::fromUtf8("\xF0\x9F\x9A\x80 #launch @team"), ""},
        {"C# tips, (@mention) and #tag, here",
         "C# tips, and here\n\n" + defaultDepth + "\n\n" + defaultCall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(F::normalizedXPostText(c.in), c.expected);
    }
    // The match works on words and not on parts of them: "watching" does not count as "watch".
    EXPECT_TRUE(F::looksLikeCallToAction("Join the beta"));
    EXPECT_TRUE(F::looksLikeCallToAction("You can use it daily"));
    EXPECT_FALSE(F::looksLikeCallToAction("Thanks for watching"));
}

TEST(PublishMetadataFormatter, DescriptionSections)
{
    // Seconds are cut, not rounded, so 65.9 gives 01:05. 3725 is 1 hour, 2 minutes and 5 seconds
    // and gives 1:02:05, as hours appear only when needed. A negative start becomes 00:00, and the
    // chapters keep the order given here.
    const std::vector<GeminiPublishChapter> chapters{
        {0, "Intro"}, {65.9, "Setup"}, {3725, "Wrap"}, {-4, "Before"}};
    // Without headings, the first paragraph becomes the short description and the next the
    // walkthrough, while lines with addresses or times go to their own sections. The text says
    // 01:10 where the chapters say 01:05, which shows that its own timestamps win.
    const QString unlabelled =
        "First paragraph   here.\n\nSecond paragraph.\n\nhttps://a.example/x\nSee www.b.example\n\n"
        "00:00 Intro\n01:10 Setup";
    EXPECT_EQ(F::normalizedYouTubeDescription(unlabelled, chapters, {" alpha ", "", "beta  gamma"}),
              "Short Description\nFirst paragraph here.\n\nDetailed Walkthrough\nSecond paragraph."
              "\n\nResources / Tools + URLs\nhttps://a.example/x\nSee www.b.example\n\n"
              "YouTube Tags\nalpha, beta gamma\n\nTimestamps\n00:00 Intro\n01:10 Setup");

    // Chapters fill the timestamps; defaults fill the rest.
    EXPECT_EQ(
        F::normalizedYouTubeDescription("Short Description: intro line\r\n\r\n\r\nBody", chapters,
                                        {}),
        "Short Description\nBody\n\nDetailed Walkthrough\nWatch the full walkthrough for the "
        "step-by-step breakdown, implementation details, and final result.\n\n"
        "Resources / Tools + URLs\nNo tools or URLs mentioned.\n\nYouTube Tags\nNone generated."
        "\n\nTimestamps\n00:00 Intro\n01:05 Setup\n1:02:05 Wrap\n00:00 Before");

    // Only a headed timestamp block: the whole text becomes the short description.
    EXPECT_EQ(F::normalizedYouTubeDescription("Timestamps\n00:00 Start", {}, {}),
              "Short Description\nTimestamps\n00:00 Start\n\nDetailed Walkthrough\nWatch the full "
              "walkthrough for the step-by-step breakdown, implementation details, and final "
              "result.\n\nResources / Tools + URLs\nNo tools or URLs mentioned.\n\nYouTube Tags\n"
              "None generated.\n\nTimestamps\n00:00 Start");
    EXPECT_EQ(F::chapterTime(247), "04:07");
}

TEST(PublishMetadataFormatter, CoverHooks)
{
    // Quotes and repeated spaces are removed first, then the text is cut to five words.
    EXPECT_EQ(F::normalizedCoverText("\"One  two   three four five six seven\"", "x"),
              "One two three four five");
    // A blank text takes the fallback, and if that is empty too the result is empty, not an error.
    EXPECT_EQ(F::normalizedCoverText("  ", "Fallback Title"), "Fallback Title");
    EXPECT_EQ(F::normalizedCoverText("", ""), "");
}

TEST(PublishPackage, NormalisesKeywordsChaptersAndRequiresTitleAndDescription)
{
    GeminiPublishPackage package;
    package.youtubeTitle = "  Title ";
    package.youtubeDescription = "Body";
    package.keywords = {" a ", "a", "", "A"};
    package.chapters = {{0, "Intro"}, {0.00005, "b"}, {10, "x"}, {3, "  "}, {-2, "Neg"}};
    package.coverText = "";
    // The five chapters become four because the one with a blank title is dropped. Keywords are
    // trimmed and repeats removed, but case counts, so "a" and "A" both stay.
    const auto normalized = normalizedPublishPackage(package);
    ASSERT_TRUE(normalized);
    EXPECT_EQ(normalized->youtubeTitle, "Title");
    EXPECT_EQ(normalized->keywords, (std::vector<QString>{"a", "A"}));
    ASSERT_EQ(normalized->chapters.size(), 4u);
    // 0.00005 and 0 are close enough to count as the same start, so the title decides, ignoring
    // case: "b" comes before "Intro". Sorting by the exact number would put "Intro" first.
    EXPECT_EQ(normalized->chapters[0].title, "b");
    EXPECT_EQ(normalized->chapters[1].title, "Intro");
    EXPECT_EQ(normalized->chapters[2].title, "Neg"); // clamped to 0, after the ties above
    EXPECT_EQ(normalized->chapters[2].startSeconds, 0);
    EXPECT_EQ(normalized->chapters[3].title, "x");
    // The empty cover text falls back to the title, already trimmed.
    EXPECT_EQ(normalized->coverText, "Title");

    package.youtubeDescription = "  \n";
    // The title is still valid here, so the blank description alone makes the package fail.
    EXPECT_FALSE(normalizedPublishPackage(package));
}

} // namespace
} // namespace frambolt
