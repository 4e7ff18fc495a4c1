/*
 * Pins down how the assistant's JSON reply envelopes decode and how they pick one answer out of
 * several possible members. Each test parses a literal body, hands the tree to an envelope's
 * decode, and then checks either that the shape is refused or what the resolved accessors return.
 * Decoding is strict about types, while the accessors are lenient about absent or blank members
 * and fall back from one to the next. The last test runs the same bytes through the delta event
 * reader and through the tree decoders, and requires both to agree.
 */
#include "cloud/assistant/response_envelopes.h"

#include "cloud/assistant/delta_event_reader.h"
#include "cloud/http_client.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using json = nlohmann::json;

// Malformed JSON makes json::parse throw, so an empty optional from here means that the text
// parsed but decode refused its shape.
std::optional<OpenAIProjectChatResponseEnvelope> envelope(const char* text)
{
    return OpenAIProjectChatResponseEnvelope::decode(json::parse(text));
}

TEST(ProjectChatEnvelopes, EmptyObjectsAndStrictTypes)
{
    // With no members present the object still decodes. The text then resolves to an empty string,
    // while ID, tokens and structured reply resolve to no value.
    const auto empty = envelope("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->resolvedOutputText(), QString());
    EXPECT_EQ(empty->resolvedResponseID(), std::nullopt);
    EXPECT_EQ(empty->resolvedTotalTokens(), std::nullopt);
    EXPECT_EQ(empty->structuredReply(), std::nullopt);

    // A stream event's own members are no fields of the envelope.
    EXPECT_EQ(
        envelope(R"({"type":"response.created","response":{"id":"r"}})")->resolvedResponseID(),
        std::nullopt);

    // Each body is valid JSON, so a refusal comes from the type checks in decode. One wrong member
    // rejects the whole envelope instead of being read as absent.
    const char* failing[] = {
        R"({"text":{"a":1}})",                               // object where a string is expected
        R"({"usage":{"total_tokens":"12"}})",                // number written as a string
        R"({"usage":{"total_tokens":1.5}})",                 // fraction
        R"({"usage":{"total_tokens":9223372036854775808}})", // beyond 64 bits
        R"({"output":[{"content":[{"text":3}]}]})",          // one nested member is enough
        R"({"choices":[{"message":"hi"}]})",
        R"([])",
    };
    for (const char* text : failing) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(envelope(text));
    }
    // A number written with a fraction part is accepted when it is whole, so 5.0 reads as 5 while
    // 1.5 above is refused. An explicit null counts as an absent member, not as a wrong type.
    EXPECT_EQ(envelope(R"({"usage":{"total_tokens":5.0}})")->resolvedTotalTokens(), 5);
    EXPECT_TRUE(envelope(R"({"text":null,"output":null,"usage":null})"));
}

TEST(ProjectChatEnvelopes, ResolvesIDsTokensAndText)
{
    // A blank responseID doesn't count as an ID, so the lookup goes on to id. When both are
    // filled, responseID wins.
    EXPECT_EQ(envelope(R"({"responseID":"  ","id":"r-1"})")->resolvedResponseID(), "r-1");
    EXPECT_EQ(envelope(R"({"responseID":"r-2","id":"r-1"})")->resolvedResponseID(), "r-2");

    struct TokenCase {
        const char* usage;
        std::optional<std::int64_t> total;
    };
    // A positive total is taken as it stands, with totalTokens ahead of total_tokens. Otherwise
    // the total is a sum: a total of 0 gives way to 10 + 5 = 15, and prompt_tokens 7 beats
    // input_tokens 100, giving 7 + 3 = 10. One half alone, a sum of zero, or a sum that leaves the
    // 64-bit range gives no value, not a wrapped number.
    const TokenCase tokens[] = {
        {R"({"total_tokens":0,"input_tokens":10,"output_tokens":5})", 15},
        {R"({"prompt_tokens":7,"input_tokens":100,"completion_tokens":3})", 10},
        {R"({"input_tokens":10})", std::nullopt},
        {R"({"totalTokens":12,"total_tokens":99})", 12},
        {R"({"totalTokens":null,"total_tokens":40})", 40},
        {R"({"input_tokens":0,"output_tokens":0})", std::nullopt},
        {R"({"input_tokens":9223372036854775807,"output_tokens":1})", std::nullopt},
        {R"({"input_tokens":-9223372036854775807,"output_tokens":-5})", std::nullopt},
    };
    for (const TokenCase& c : tokens) {
        SCOPED_TRACE(c.usage);
        const auto usage = OpenAIProjectChatUsageEnvelope::decode(json::parse(c.usage));
        ASSERT_TRUE(usage);
        EXPECT_EQ(usage->resolvedTotalTokens(), c.total);
    }

    struct TextCase {
        const char* body;
        QString text;
    };
    // Text pieces are joined with a blank line, and parts without text are skipped. A direct reply
    // beats the output list, but a blank assistantMessage lets reply through. Within a choice,
    // presence decides: an empty message content yields an empty answer and hides the text beside
    // it, whereas a message without content falls through to the delta.
    const TextCase texts[] = {
        {R"({"output":[{"type":"reasoning"},{"type":"message","content":[{"text":"A"},{"type":"x"},{"text":"B"}]}]})",
         QStringLiteral("A\n\nB")},
        {R"({"reply":"Hi","output":[{"content":[{"text":"Other"}]}]})", QStringLiteral("Hi")},
        {R"({"assistantMessage":"   ","reply":"Hi"})", QStringLiteral("Hi")},
        {R"({"choices":[{"message":{"content":""},"text":"x"}]})", QString()},
        {R"({"choices":[{"message":{},"delta":{"content":"d"}},{"text":"t"}]})",
         QStringLiteral("d\n\nt")},
        {R"({"candidates":[{"content":{"parts":[{"text":"a"},{"text":"b"}]}},{"content":{"parts":[{"text":"c"}]}}]})",
         QStringLiteral("a\n\nb\n\nc")},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(envelope(c.body)->resolvedOutputText(), c.text);
    }
}

TEST(ProjectChatEnvelopes, StructuredRepliesAndErrorMessages)
{
    // A summary of "none" and an empty operations array both mean that nothing is proposed, so
    // neither makes a structured reply.
    EXPECT_EQ(envelope(R"({"proposal_summary":"none"})")->structuredReply(), std::nullopt);
    EXPECT_EQ(envelope(R"({"operationsJSON":"[]"})")->structuredReply(), std::nullopt);

    // A proposal without any answer text is still a reply, and a fixed sentence stands in for the
    // missing message.
    const auto summaryOnly = envelope(R"({"editSummary":"Move the title"})")->structuredReply();
    ASSERT_TRUE(summaryOnly);
    EXPECT_EQ(summaryOnly->assistantMessage, "Nimbra prepared a proposed action.");
    EXPECT_EQ(summaryOnly->proposalSummary, "Move the title");

    // The message is trimmed, but the operations text is passed on with its code fence intact, so
    // whoever consumes it has to cope with the fence.
    const auto full =
        envelope(
            R"({"id":"r","text":" Done ","operations_json":"```json\n{\"a\":1}\n```","usage":{"totalTokens":7}})")
            ->structuredReply();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->assistantMessage, "Done");
    EXPECT_EQ(full->proposedOperationsJSON, "```json\n{\"a\":1}\n```");
    EXPECT_EQ(full->responseID, "r");
    EXPECT_EQ(full->totalTokensUsed, 7);

    const auto functions = [](const char* text) {
        return OpenAIProjectChatFunctionsErrorEnvelope::decode(json::parse(text));
    };
    // The details text is preferred to the error text, and a fixed sentence covers a body with
    // neither.
    EXPECT_EQ(functions(R"({"error":"Bad request","details":"Quota reached"})")->resolvedMessage(),
              "Quota reached");
    EXPECT_EQ(functions("{}")->resolvedMessage(), "Nimbra failed to complete the chat request.");
    // The two error envelopes take different shapes: this one wants error as a string, the other
    // wants an object with a message inside. Each refuses the other's form, so a caller can try
    // them in turn.
    EXPECT_FALSE(functions(R"({"error":{"message":"Rate limit reached"}})"));
    EXPECT_EQ(OpenAIProjectChatErrorEnvelope::decode(
                  json::parse(R"({"error":{"message":"Rate limit reached"}})"))
                  ->message,
              "Rate limit reached");
    EXPECT_FALSE(OpenAIProjectChatErrorEnvelope::decode(json::parse(R"({"error":{"code":1}})")));
    EXPECT_FALSE(OpenAIProjectChatErrorEnvelope::decode(json::parse(R"({"error":"x"})")));

    const auto line = [](const char* text) {
        return OpenAIProjectChatGeneratePostStreamEnvelope::decode(json::parse(text));
    };
    // Blank details don't hide the error text. A line without an error resolves to no message,
    // which is how an ordinary line is told from a failed one.
    EXPECT_EQ(line(R"({"error":"failed","details":"  "})")->resolvedErrorMessage(), "failed");
    EXPECT_EQ(line(R"({"done":true})")->resolvedErrorMessage(), std::nullopt);
    EXPECT_FALSE(line(R"({"done":"true"})"));
}

TEST(ProjectChatEnvelopes, TheDeltaReaderReadsWhatTheTreeReadersRead)
{
    // Bodies of the usual shape (read by hand) and bodies just outside it (left to the general
    // reader): both must give what the envelopes' tree readers give.
    const char* bodies[] = {
        R"({"type":"response.output_text.delta","delta":"He said \"hi\"\n\t/\\"})",
        R"( { "delta" : null , "type" : "x" } )",
        R"({})",
        R"({"delta":"a","delta":"b"})",
        R"({"delta":"a","delta":null})",
        R"({"delta":"caf\u00e9 \ud83d\ude00"})",
        "{\"delta\":\"caf\xc3\xa9\"}",
        R"({"delta":1})",
        R"({"delta":["a"]})",
        R"({"error":"bad","delta":"x"})",
        R"({"error":{"message":"Rate limited"},"delta":"x"})",
        R"({"error":null})",
        R"({"delta":"x"} trailing)",
        R"({"delta":"x",})",
        R"({"delta":"a\qb"})",
        "{\"delta\":\"line\nbreak\"}",
        R"(["delta"])",
        R"("delta")",
        R"({"delta":"unterminated)",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        const QByteArray bytes(body);
        const DeltaEventData read = readDeltaEventData(bytes);
        const auto value = parseJsonLimited(bytes.constData(), bytes.size());
        // Both readers must first agree on whether the bytes are JSON at all. This has to be an
        // ASSERT, because the comparisons below would mean nothing after a mismatch.
        ASSERT_EQ(read.isJson, value.has_value());
        // Without a tree there is nothing to decode, so for non-JSON bodies the agreement on
        // isJson is the whole check.
        if (!value)
            continue;
        const auto delta = OpenAIProjectChatStreamDeltaEnvelope::decode(*value);
        // Whether the delta decodes is compared apart from its value, because a null or absent
        // delta decodes successfully and yet carries no text.
        EXPECT_EQ(read.deltaDecodes, delta.has_value());
        if (delta) {
            EXPECT_EQ(read.delta, delta->delta);
        }
        const auto error = OpenAIProjectChatStreamErrorEnvelope::decode(*value);
        // A refused error envelope and one without a message both compare as no message, so the
        // reader needn't tell them apart.
        EXPECT_EQ(read.errorMessage, error ? error->message : std::nullopt);
    }
}

} // namespace
} // namespace frambolt
