#pragma once

// The JSON shapes the assistant client reads: buffered backend answers, stream events,
// the compatibility function's lines and error bodies, with every alias key.
//
// Decoding is strict about JSON types: a member present with another type than its field's
// (an object where a string is expected, a fraction where an integer is expected) fails the
// whole value; a missing key and null both give an absent field; unknown keys are ignored.
// Strings are kept as decoded; trimming happens in the resolution rules. Integers are
// signed 64-bit. Value types; any thread.

#include "cloud/assistant/project_chat_types.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace frambolt {

struct OpenAIProjectChatUsageEnvelope {
    std::optional<std::int64_t> totalTokens;
    std::optional<std::int64_t> inputTokens;
    std::optional<std::int64_t> outputTokens;
    std::optional<std::int64_t> promptTokens;
    std::optional<std::int64_t> completionTokens;

    // A positive total, else prompt (or input) plus completion (or output) when at least 1;
    // absent otherwise, also when the sum does not fit 64 bits.
    std::optional<std::int64_t> resolvedTotalTokens() const;

    static std::optional<OpenAIProjectChatUsageEnvelope> decode(const nlohmann::json& value);
};

struct OpenAIProjectChatContentItem {
    std::optional<QString> type;
    std::optional<QString> text;
};

struct OpenAIProjectChatOutputItem {
    std::optional<QString> type;
    std::vector<OpenAIProjectChatContentItem> content; // missing or null: empty
};

struct OpenAIProjectChatCandidate {
    // The texts of content.parts; a missing content or parts list is empty.
    std::vector<std::optional<QString>> partTexts;
};

struct OpenAIProjectChatChoice {
    std::optional<QString> messageContent;
    std::optional<QString> deltaContent;
    std::optional<QString> text;
};

struct OpenAIProjectChatResponseEnvelope {
    std::optional<QString> id, responseID, responseId;
    std::optional<QString> assistantMessage, assistant_message, reply, text, message, content,
        fullContent, result;
    std::optional<QString> proposalSummary, proposal_summary, editSummary, edit_summary;
    std::optional<QString> operationsJSON, operationsJson, operations_json;
    std::optional<QString> projectJSON, projectJson, project_json;
    std::optional<QString> outputText; // key "output_text"
    std::optional<std::vector<OpenAIProjectChatOutputItem>> output;
    std::optional<std::vector<OpenAIProjectChatCandidate>> candidates;
    std::optional<std::vector<OpenAIProjectChatChoice>> choices;
    std::optional<OpenAIProjectChatUsageEnvelope> usage;

    std::optional<QString> resolvedResponseID() const;
    std::optional<std::int64_t> resolvedTotalTokens() const;
    // The direct text, else the output items' texts, else the candidates', else the
    // choices'; possibly empty.
    QString resolvedOutputText() const;
    // A reply the backend delivered in fields; transport directOpenAI for the caller to set.
    std::optional<OpenAIProjectChatReply> structuredReply() const;

    static std::optional<OpenAIProjectChatResponseEnvelope> decode(const nlohmann::json& value);
};

// One event's data: the "response" member when it is present and decodes, else the data
// itself as a response envelope, else none.
std::optional<OpenAIProjectChatResponseEnvelope>
decodeStreamResponseEnvelope(const nlohmann::json& data);

struct OpenAIProjectChatStreamDeltaEnvelope {
    std::optional<QString> delta;
    static std::optional<OpenAIProjectChatStreamDeltaEnvelope> decode(const nlohmann::json& value);
};

struct OpenAIProjectChatStreamDoneEnvelope {
    std::optional<QString> text;
    static std::optional<OpenAIProjectChatStreamDoneEnvelope> decode(const nlohmann::json& value);
};

struct OpenAIProjectChatStreamErrorEnvelope {
    bool hasError = false;
    std::optional<QString> message; // error.message
    static std::optional<OpenAIProjectChatStreamErrorEnvelope> decode(const nlohmann::json& value);
};

// One "data:" line of the compatibility function.
struct OpenAIProjectChatGeneratePostStreamEnvelope {
    std::optional<QString> content;
    std::optional<QString> fullContent;
    std::optional<bool> done;
    std::optional<OpenAIProjectChatUsageEnvelope> usage;
    std::optional<QString> error;
    std::optional<QString> details;

    // The first non-empty of details and error, trimmed.
    std::optional<QString> resolvedErrorMessage() const;

    static std::optional<OpenAIProjectChatGeneratePostStreamEnvelope>
    decode(const nlohmann::json& value);
};

// The product backend's error body.
struct OpenAIProjectChatFunctionsErrorEnvelope {
    std::optional<QString> error, details, message;

    // The first non-empty of details, message and error; never empty.
    QString resolvedMessage() const;

    static std::optional<OpenAIProjectChatFunctionsErrorEnvelope>
    decode(const nlohmann::json& value);
};

// The provider's error body: an "error" object with a "message" string, both required.
struct OpenAIProjectChatErrorEnvelope {
    QString message;
    static std::optional<OpenAIProjectChatErrorEnvelope> decode(const nlohmann::json& value);
};

// The first non-empty of the values, trimmed.
std::optional<QString> firstNonEmpty(std::initializer_list<const std::optional<QString>*> values);

// Whether a trimmed value counts as given: not empty, and not an empty-value word ("none",
// "null", "nil", "n/a", "na", "no action", "no changes", any letter case) once the wrapper
// characters <>[](){}"'` are removed from both ends.
bool isUsableSectionText(QStringView trimmedText);

} // namespace frambolt
