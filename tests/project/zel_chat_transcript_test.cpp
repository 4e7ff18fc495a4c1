/*
 * Checks the stored chat transcript: what its JSON must contain, that a full record survives a
 * round trip, and how the helper functions interpret a record. The decoder refuses unknown roles,
 * wrong types, unreadable dates and incomplete nested records. The helpers then derive the steps,
 * transport and response id from raw fields that may be absent, blank or unknown, and decide
 * whether a transcript is worth storing.
 */
#include "project/zel_chat_transcript.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The text must parse as JSON, so that a failed result reflects a refusal by the decoder and not a
// syntax error.
std::expected<ZelProjectChatTranscript, JsonCodecError> decodeTranscript(const char* text)
{
    return decodeJsonValue<ZelProjectChatTranscript>(Json::parse(text));
}

TEST(ZelChatTranscript, EmptyMessagesRoundTripsToMessagesOnly)
{
    // A null optional reads the same as a missing one, and neither it nor the unknown member is
    // written again. The messages list is written even when empty, because a record without it
    // does not decode.
    auto transcript = decodeTranscript(R"({"messages": [], "lastResponseID": null, "extra": 1})");
    ASSERT_TRUE(transcript);
    EXPECT_TRUE(transcript->messages.empty());
    EXPECT_FALSE(transcript->lastResponseID);
    EXPECT_FALSE(transcript->pendingProposal);
    EXPECT_EQ(toJson(*transcript), Json::parse(R"({"messages": []})"));
}

TEST(ZelChatTranscript, FullTranscriptRoundTrips)
{
    // Mixes set and unset optionals: the user message has no summary and must come back without
    // one.
    const Json stored = Json::parse(R"({
        "messages": [
            {"role": "user", "text": "Zoom in", "timestamp": "2025-03-01T09:30:00Z"},
            {"role": "assistant", "text": "Done", "timestamp": "2025-03-01T09:30:05Z",
             "summary": {"headline": "Zoomed", "stepTitles": ["a"],
                         "steps": [{"title": "a", "isSecondary": true}],
                         "elapsedSeconds": 4, "approximateInputTextTokenCount": 100,
                         "approximateOutputTokenCount": 20, "totalTokensUsed": 130,
                         "includesPreviewFrame": true, "transportRawValue": "framboltai",
                         "rawOutputCharacterCount": 512,
                         "proposedProjectJSONCharacterCount": 400}}
        ],
        "lastResponseID": "resp_1",
        "pendingProposal": {"summary": "Zoom", "projectJSON": "{}", "validationMessage": "bad"}
    })");
    auto transcript = decodeJsonValue<ZelProjectChatTranscript>(stored);
    ASSERT_TRUE(transcript);
    ASSERT_EQ(transcript->messages.size(), 2u);
    EXPECT_EQ(transcript->messages[1].role, ZelProjectChatRole::assistant);
    // The stored total of 130 is more than 100 + 20, so it has to be carried as it is, not
    // recomputed.
    EXPECT_EQ(transcript->messages[1].summary->totalTokensUsed, 130);
    // Comparing whole documents also catches members that are read but not written, and dates
    // written in another format.
    EXPECT_EQ(toJson(*transcript), stored);
}

TEST(ZelChatTranscript, BadRecordsFailToRead)
{
    // Roles match by exact case, so "User" fails just as "system" does, and a date in words is not
    // accepted. A defect in one message, its summary or the proposal fails the whole transcript;
    // the bad part is not skipped.
    const char* cases[] = {
        R"({})",
        R"({"messages": [{"role": "system", "text": "x", "timestamp": "2025-03-01T09:30:00Z"}]})",
        R"({"messages": [{"role": "User", "text": "x", "timestamp": "2025-03-01T09:30:00Z"}]})",
        R"({"messages": [{"role": "user", "text": "x", "timestamp": "1 March 2025"}]})",
        R"({"messages": [{"role": "user", "text": 3, "timestamp": "2025-03-01T09:30:00Z"}]})",
        // A summary without "elapsedSeconds".
        R"({"messages": [{"role": "user", "text": "x", "timestamp": "2025-03-01T09:30:00Z",
            "summary": {"headline": "h", "stepTitles": [], "approximateInputTextTokenCount": 1,
                        "approximateOutputTokenCount": 1, "includesPreviewFrame": false,
                        "rawOutputCharacterCount": 1}}]})",
        R"({"messages": [], "pendingProposal": {"summary": "s"}})",
    };
    for (const char* text : cases)
        EXPECT_FALSE(decodeTranscript(text)) << text;
}

TEST(ZelChatTranscript, StepsFallBackToTitles)
{
    ZelProjectChatMessageSummary summary;
    // With no steps set, each title becomes a step that is not secondary.
    summary.stepTitles = {QStringLiteral("One"), QStringLiteral("Two")};
    const std::vector<ZelProjectChatMessageSummaryStep> expected = {{QStringLiteral("One"), false},
                                                                    {QStringLiteral("Two"), false}};
    EXPECT_EQ(resolvedSteps(summary), expected);
    // An empty list counts as no steps, so the titles still apply.
    summary.steps = std::vector<ZelProjectChatMessageSummaryStep>{};
    EXPECT_EQ(resolvedSteps(summary), expected);
    // One real step is enough to replace both titles; the two sources are not merged.
    summary.steps = std::vector<ZelProjectChatMessageSummaryStep>{{QStringLiteral("S"), true}};
    EXPECT_EQ(resolvedSteps(summary).size(), 1u);
    EXPECT_TRUE(resolvedSteps(summary)[0].isSecondary);
}

TEST(ZelChatTranscript, TransportIsRecognisedTrimmedAndCaseInsensitive)
{
    // Case and whitespace at the ends, newline included, are ignored, but the rest must match in
    // full: openai is not taken for directopenai. An unknown name and an unset one both give no
    // transport.
    const struct {
        std::optional<QString> raw;
        std::optional<ZelProjectChatTransport> expected;
    } cases[] = {
        {QStringLiteral("  FRAMBOLTAI \n"), ZelProjectChatTransport::framboltAI},
        {QStringLiteral("directopenai"), ZelProjectChatTransport::directOpenAI},
        {QStringLiteral("openai"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ZelProjectChatMessageSummary summary;
        summary.transportRawValue = c.raw;
        EXPECT_EQ(recognisedTransport(summary), c.expected);
        EXPECT_EQ(summary.transportRawValue, c.raw); // the record keeps the text as stored
    }
}

TEST(ZelChatTranscript, BlankResponseIDAloneIsNotWorthStoring)
{
    // No messages or proposal are set, so the answer from hasStorableContent depends on the
    // response id alone.
    ZelProjectChatTranscript transcript;
    transcript.lastResponseID = QStringLiteral("  \n ");
    EXPECT_FALSE(effectiveLastResponseID(transcript));
    EXPECT_FALSE(hasStorableContent(transcript));
    transcript.lastResponseID = QStringLiteral(" resp_2 ");
    // The id is handed out trimmed, so " resp_2 " becomes "resp_2", and having text left is what
    // makes the transcript worth storing.
    EXPECT_EQ(effectiveLastResponseID(transcript), QStringLiteral("resp_2"));
    EXPECT_TRUE(hasStorableContent(transcript));
}

} // namespace
} // namespace frambolt
