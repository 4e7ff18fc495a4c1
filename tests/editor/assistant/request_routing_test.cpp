// Routing a prompt without a model call, and the caption text a plain request asks for.

#include "editor/model/assistant/caption_replacement_text.h"
#include "editor/model/assistant/request_routing.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Pins the heuristics as plain substring tests whose three answers are independent: "Reorder the
// scenes" needs a full rewrite though it doesn't count as an update, and the one-word-per-line row
// is an update of caption segments without a rewrite.
TEST(AssistantRouting, KeywordHeuristicsMatchSubstrings)
{
    struct Case {
        const char* prompt;
        bool update;
        bool segments;
        bool fullRewrite;
    };
    const Case cases[] = {
        {"Can you address the pacing?", true, false, false}, // "address" holds "add"
        {"What is this video about?", false, false, false},
        {"Make captions one word per line", true, true, false},
        {"Add a fade between all clips", true, false, true},
        {"add a fade between the two clips", true, false, true},
        {"fade the title in", false, false, false},
        {"Reorder the scenes", false, false, true},
    };
    for (const Case& c : cases) {
        const QString p = QString::fromUtf8(c.prompt);
        EXPECT_EQ(projectChatLikelyRequestsProjectUpdate(p), c.update) << c.prompt;
        EXPECT_EQ(projectChatLikelyTargetsCaptionSegments(p), c.segments) << c.prompt;
        EXPECT_EQ(projectChatLikelyNeedsFullProjectRewrite(p), c.fullRewrite) << c.prompt;
    }
}

// Follows a short reply through three steps: recognise it as a follow-up, join it to the earlier
// edit request, then build the message for the model from both texts.
TEST(AssistantRouting, ShortFollowUpsContinueTheEarlierEditRequest)
{
    // Case, end punctuation and extra spaces don't matter, so " try  again. " counts like "try
    // again".
    for (const char* yes : {"yes", "Yes!", " try  again. ", "please figure it out"})
        EXPECT_TRUE(projectChatLikelyContinuesPriorRequest(QString::fromUtf8(yes))) << yes;
    // Punctuation without a word is no follow-up.
    EXPECT_FALSE(projectChatLikelyContinuesPriorRequest(QStringLiteral("...")));
    // The phrase has 10 characters with its final space, and 131 more make 141: too long for a
    // follow-up even though it starts like one.
    const QString longFollowUp = QStringLiteral("try again ") + QString(131, QLatin1Char('x'));
    EXPECT_EQ(longFollowUp.size(), 141);
    EXPECT_FALSE(projectChatLikelyContinuesPriorRequest(longFollowUp));

    // The flag is true for the user's turns. The list already ends with the prompt itself, so
    // routing has to step back over that copy and the reply to reach the translation request.
    const std::vector<ProjectChatRoutingTurn> turns = {
        {true, QStringLiteral("Translate the captions to German")},
        {false, QStringLiteral("Here is a proposal.")},
        {true, QStringLiteral("try again")},
    };
    const QString routed = projectChatRoutingMessage(turns, QStringLiteral("try again"));
    EXPECT_EQ(routed, QStringLiteral("Translate the captions to German\n\nFollow-up:\ntry again"));
    // The heuristics run on the joined text, so the earlier request's words decide for the
    // follow-up.
    EXPECT_TRUE(projectChatLikelyRequestsProjectUpdate(routed));
    EXPECT_TRUE(projectChatModelUserMessage(QStringLiteral("try again"), routed)
                    .startsWith(QStringLiteral("Current user message:\ntry again\n\n")));

    // Nothing to continue: "yes" stays itself and is no edit.
    const std::vector<ProjectChatRoutingTurn> chat = {{true, QStringLiteral("What is this?")},
                                                      {true, QStringLiteral("yes")}};
    // "What is this?" asks for no edit, so there is no request to join. With prompt and routed
    // text equal, the model message below gets no heading either.
    EXPECT_EQ(projectChatRoutingMessage(chat, QStringLiteral("yes")), QStringLiteral("yes"));
    EXPECT_EQ(projectChatModelUserMessage(QStringLiteral("yes"), QStringLiteral("yes")),
              QStringLiteral("yes"));
}

TEST(AssistantRouting, HistorySkipsOnlyTheNewestCopyOfThePrompt)
{
    // The newest "zoom  in" matches the prompt despite case and spacing and is left out, while the
    // older "Zoom in" stays. The blank turn gives no line, and the reply of 300 characters is cut
    // to 280 plus dots.
    const std::vector<ProjectChatRoutingTurn> turns = {
        {true, QStringLiteral("Zoom in")},
        {false, QString(300, QLatin1Char('n'))},
        {true, QStringLiteral("  ")},
        {true, QStringLiteral("zoom  in")},
    };
    EXPECT_EQ(projectChatRecentHistorySummary(turns, QStringLiteral("Zoom in"), 8),
              QStringLiteral("Recent chat history (oldest to newest):\nUser: Zoom in\nNimbra: ") +
                  QString(280, QLatin1Char('n')) + QStringLiteral("..."));
    // A history of blank turns reads as none; nullopt means there is no prompt to leave out.
    EXPECT_EQ(projectChatRecentHistorySummary({{true, QStringLiteral(" ")}}, std::nullopt, 8),
              QStringLiteral("Recent chat history: none"));
}

TEST(AssistantCaptionReplacement, PlainRequestsGiveTheCaptionText)
{
    struct Case {
        const char* prompt;
        std::optional<QString> text;
    };
    // Unquoted wording loses its final full stop ("Goodbye."), quoted wording keeps it ("Hi.").
    // Lines before the request are ignored, but a line after unquoted wording makes the answer
    // nullopt.
    const Case cases[] = {
        {"change the caption to \"Hello there\" while preserving timing",
         QStringLiteral("Hello there")},
        {"update subtitles text with Goodbye.", QStringLiteral("Goodbye")},
        {"set the caption to 'Hi.'", QStringLiteral("Hi.")},
        // "make" needs a quoted text: a wish about the caption is no new wording.
        {"make the caption bigger", std::nullopt},
        {"make the caption say \"Welcome\"", QStringLiteral("Welcome")},
        // An apostrophe inside a word is no quote.
        {"set caption to don't stop 'now'", QStringLiteral("now")},
        {"set caption to don't stop", QStringLiteral("don't stop")},
        {"Earlier thought.\nreplace the subtitle with Bye", QStringLiteral("Bye")},
        {"change the caption to Hello\nand more", std::nullopt},
        {"change the caption to   ", std::nullopt},
        {"What is a caption?", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(projectChatDirectCaptionReplacementText(QString::fromUtf8(c.prompt)), c.text)
            << c.prompt;

    // The limit applies to the new wording without the prefix: 500 characters pass and 501 give
    // nothing.
    const QString prefix = QStringLiteral("set caption to ");
    EXPECT_TRUE(projectChatDirectCaptionReplacementText(prefix + QString(500, QLatin1Char('a'))));
    EXPECT_FALSE(projectChatDirectCaptionReplacementText(prefix + QString(501, QLatin1Char('a'))));
    // Counted in user-perceived characters: 500 flags of two code points each still fit.
    QString flags;
    // A flag takes four UTF-16 units, so this text has a QString size of 2000 and would fail a
    // limit measured with size().
    for (int i = 0; i < 500; ++i)
        flags += QString::fromUtf8("\U0001F1E9\U0001F1EA");
    EXPECT_TRUE(projectChatDirectCaptionReplacementText(prefix + flags));
    // Spaces are trimmed before the cut; otherwise the three kept characters would be two spaces
    // and "a".
    EXPECT_EQ(projectChatSnippet(QStringLiteral("  abcdef  "), 3), QStringLiteral("abc..."));
}

} // namespace
} // namespace frambolt
