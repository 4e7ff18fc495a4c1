/*
 * Runs the small record conversions as one table of named checks. The chat rows feed a shared
 * stored transcript through the conversion and look at the messages that come out; the others
 * build their own small input for token costs, the active word colour and moved favourites. A row
 * is a function returning true when its rule holds, and a single loop at the end calls them.
 */
#include "editor/model/captions/active_word_text_color.h"
#include "editor/model/assistant/project_chat_messages.h"
#include "project/file_system.h"
#include "project/project_publish_state.h"

#include <gtest/gtest.h>

#include <functional>

namespace frambolt {
namespace {

// Builds a user message without a summary and an assistant message with one. The summary is shaped
// for the fallback rows: its steps are set but empty while the step titles are filled, and its
// transport name needs trimming and a comparison that ignores case.
ZelProjectChatTranscript transcript()
{
    ZelProjectChatMessageSummary summary;
    summary.headline = "Tidied the intro";
    summary.stepTitles = {"Trim", "Fade"};
    summary.steps = std::vector<ZelProjectChatMessageSummaryStep>{};
    summary.transportRawValue = " FRAMBOLTAI\n";
    summary.totalTokensUsed = 120;
    ZelProjectChatTranscript stored;
    stored.messages = {
        {ZelProjectChatRole::user, "Tidy it", QDateTime::currentDateTimeUtc(), {}},
        {ZelProjectChatRole::assistant, "Done", QDateTime::currentDateTimeUtc(), summary}};
    return stored;
}

// The small conversions of restored and edited records, one row per edge case.
TEST(RecordConversions, EdgeCases)
{
    struct Row {
        const char* name;
        std::function<bool()> holds;
    };
    // The rows capture nothing and share no state, so they can be reordered or removed freely. The
    // first colour row gives the same red once as HSV and once as RGB: QColor's own == tells those
    // apart, so the conversion has to compare them in a common form.
    const Row rows[] = {
        {"no transcript gives no messages", [] { return projectChatMessages({}).empty(); }},
        {"authors and summaries are carried over",
         [] {
             // The size comes first because && stops at the first false, so a short list fails the
             // row instead of being indexed past its end.
             const auto messages = projectChatMessages(transcript());
             return messages.size() == 2 && messages[0].author == ProjectChatAuthor::user &&
                    !messages[0].summary && messages[1].author == ProjectChatAuthor::assistant &&
                    messages[1].summary && messages[1].summary->totalTokensUsed == 120;
         }},
        {"empty steps fall back to the step titles, none secondary",
         [] {
             const auto summary = projectChatMessages(transcript())[1].summary;
             return summary->steps ==
                    std::vector<ZelProjectChatMessageSummaryStep>{{"Trim", false}, {"Fade", false}};
         }},
        {"a transport name in capitals between blanks is read",
         [] {
             return projectChatMessages(transcript())[1].summary->transport ==
                    ZelProjectChatTransport::framboltAI;
         }},
        {"every load gives new message IDs",
         [] {
             // The IDs differ between two loads of equal records and within one load, so an ID
             // cannot be used to find a message again after a reload.
             const auto first = projectChatMessages(transcript());
             const auto second = projectChatMessages(transcript());
             return first[0].id != second[0].id && first[0].id != first[1].id;
         }},
        {"empty publish copy costs nothing",
         [] { return publishMetadataOutputTokenSpend(GeminiPublishPackage{}) == 0; }},
        {"10 characters cost 3 tokens",
         [] {
             GeminiPublishPackage package;
             package.youtubeTitle = "Demo";
             package.keywords = {"ab"};
             package.chapters = {{0, "Intro"}};
             return publishMetadataOutputTokenSpend(package) == 3;
         }},
        {"a letter with a combining accent is one character",
         [] {
             GeminiPublishPackage package;
             package.coverText = QString::fromUtf8("e\xCC\x81") + "abcd";
             return publishMetadataOutputTokenSpend(package) == 2;
         }},
        {"the text colour as active word colour clears it",
         [] { return !chosenActiveWordTextColor(QColor::fromHsvF(0, 1, 1), QColor(255, 0, 0)); }},
        {"another active word colour is stored",
         [] { return chosenActiveWordTextColor(Qt::white, Qt::yellow) == QColor(Qt::yellow); }},
        {"favourites follow moved files and keep the others",
         [] {
             MediaLibraryBackfill backfill;
             // The new place is written with a "/./" in it, and the expected path has none: the
             // path is cleaned on the way out.
             backfill.moved["/home/a/old.png"] =
                 QUrl::fromLocalFile("/home/a/Frambolt/Images/./old.png");
             return backfill.relocatedPaths({"/home/a/old.png", "/home/a/stay.png"}) ==
                    std::vector<QString>{"/home/a/Frambolt/Images/old.png", "/home/a/stay.png"};
         }},
    };
    // EXPECT lets the remaining rows run after a failure, and the streamed name tells which row it
    // was.
    for (const Row& row : rows)
        EXPECT_TRUE(row.holds()) << row.name;
}

} // namespace
} // namespace frambolt
