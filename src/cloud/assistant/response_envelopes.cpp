/*
 * Decodes the JSON bodies and stream events of the chat endpoints into envelopes of optional
 * fields, then resolves the spellings and layouts they use into one text, one id, one token count
 * or one reply. Decoding is strict about types and lenient about absence: a missing or null member
 * leaves its field empty, while a known member of the wrong type fails the whole envelope. The
 * decoders keep alternative spellings in separate fields, except for token counts, and the
 * resolved... methods choose among them later. Callers decode first and resolve after; no state is
 * shared between envelopes.
 */
#include "cloud/assistant/response_envelopes.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace frambolt {

namespace {

using json = nlohmann::json;

// The member under `key`, or null when the key is missing (a JSON null reads the same).
const json* member(const json& object, const char* key)
{
    // The pointer leads into object, so it is valid only while object lives and stays unchanged.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString toQString(const json& value)
{
    // The value must be a string, as both callers check first; get_ref throws on another type.
    const auto& text = value.get_ref<const std::string&>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Each reader leaves `out` absent for a missing or null member and fails on another type.
bool readString(const json& object, const char* key, std::optional<QString>& out)
{
    const json* value = member(object, key);
    if (!value)
        return true;
    if (!value->is_string())
        return false;
    out = toQString(*value);
    return true;
}

bool readInteger(const json& object, const char* key, std::optional<std::int64_t>& out)
{
    const json* value = member(object, key);
    if (!value)
        return true;
    // is_number_integer() is true for unsigned values as well, so they are excluded here and get
    // their own range check. The parser stores a number without a minus sign, such as 42, as
    // unsigned.
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        out = value->get<std::int64_t>();
        return true;
    }
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        // A value above the signed maximum would turn negative in the cast, so it fails the read.
        if (number > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return false;
        out = std::int64_t(number);
        return true;
    }
    if (value->is_number_float()) {
        // A number written with a zero fraction (5.0) is still an integer.
        const double number = value->get<double>();
        // The bounds are -2^63, which fits, and 2^63, which does not; the largest int64 has no
        // exact double, hence >= at the top. 5.5 fails the truncation test, and so would a NaN,
        // which is unequal to itself. The cast below is undefined outside this range.
        if (std::trunc(number) != number || number < -9.2233720368547758e18 ||
            number >= 9.2233720368547758e18)
            return false;
        out = std::int64_t(number);
        return true;
    }
    return false;
}

bool readBool(const json& object, const char* key, std::optional<bool>& out)
{
    const json* value = member(object, key);
    if (!value)
        return true;
    if (!value->is_boolean())
        return false;
    out = value->get<bool>();
    return true;
}

template <class T, class Decode>
bool readList(const json& object, const char* key, std::optional<std::vector<T>>& out,
              Decode decode)
{
    const json* value = member(object, key);
    if (!value)
        return true;
    if (!value->is_array())
        return false;
    // The list is built aside and stored once complete, so one bad element, a null included, fails
    // the read and leaves out untouched. An empty array gives a present, empty list.
    std::vector<T> items;
    items.reserve(value->size());
    for (const json& element : *value) {
        auto item = decode(element);
        if (!item)
            return false;
        items.push_back(std::move(*item));
    }
    out = std::move(items);
    return true;
}

std::optional<OpenAIProjectChatContentItem> decodeContentItem(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    OpenAIProjectChatContentItem item;
    // Both members may be absent, so {} is a valid item without text; resolvedOutputText skips it.
    if (!readString(value, "type", item.type) || !readString(value, "text", item.text))
        return std::nullopt;
    return item;
}

std::optional<OpenAIProjectChatOutputItem> decodeOutputItem(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    OpenAIProjectChatOutputItem item;
    std::optional<std::vector<OpenAIProjectChatContentItem>> content;
    if (!readString(value, "type", item.type) ||
        !readList(value, "content", content, decodeContentItem))
        return std::nullopt;
    // A missing "content" leaves the item's list empty and is no failure, so items of other kinds
    // can stand in the same output.
    if (content)
        item.content = std::move(*content);
    return item;
}

std::optional<std::optional<QString>> decodeCandidatePart(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    std::optional<QString> text;
    if (!readString(value, "text", text))
        return std::nullopt;
    // The two optionals mean different things: the outer one says the part was readable, the inner
    // one whether it has text. {} returns a present outer value holding an empty inner one, so
    // readList keeps the part instead of failing the list.
    return text;
}

std::optional<OpenAIProjectChatCandidate> decodeCandidate(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    OpenAIProjectChatCandidate candidate;
    // A candidate without "content", or whose content has no "parts", is accepted with no part
    // texts.
    if (const json* content = member(value, "content")) {
        if (!content->is_object())
            return std::nullopt;
        std::optional<std::vector<std::optional<QString>>> parts;
        if (!readList(*content, "parts", parts, decodeCandidatePart))
            return std::nullopt;
        if (parts)
            candidate.partTexts = std::move(*parts);
    }
    return candidate;
}

// Reads a chat message object's "content"; false when the object or its content is mistyped.
bool readChoiceMessage(const json& choice, const char* key, std::optional<QString>& content)
{
    const json* message = member(choice, key);
    if (!message)
        return true;
    if (!message->is_object())
        return false;
    return readString(*message, "content", content);
}

std::optional<OpenAIProjectChatChoice> decodeChoice(const json& value)
{
    if (!value.is_object())
        return std::nullopt;
    OpenAIProjectChatChoice choice;
    // The three places a choice may hold its text are kept apart; resolvedOutputText picks one of
    // them per choice.
    if (!readChoiceMessage(value, "message", choice.messageContent) ||
        !readChoiceMessage(value, "delta", choice.deltaContent) ||
        !readString(value, "text", choice.text))
        return std::nullopt;
    return choice;
}

// Reads the first key, and the second only when the first is missing or null.
bool readAliasedInteger(const json& object, const char* first, const char* second,
                        std::optional<std::int64_t>& out)
{
    // A first key of the wrong type fails the read without a look at the second, so a readable
    // alias does not make up for it.
    if (!readInteger(object, first, out))
        return false;
    if (out)
        return true;
    return readInteger(object, second, out);
}

QString joinedTrimmed(const QStringList& parts)
{
    // Puts a blank line between the parts and trims just the ends of the joined text. No parts
    // give an empty string, which callers take as a sign to try the next source.
    return parts.join(QStringLiteral("\n\n")).trimmed();
}

// Compared with the whole section, not searched for inside it: "None" is empty, "None of the clips
// changed" is content.
constexpr QStringView emptyValueWords[] = {u"none", u"null",      u"nil",       u"n/a",
                                           u"na",   u"no action", u"no changes"};

bool isWrapperCharacter(QChar c)
{
    switch (c.unicode()) {
    case u'<':
    case u'>':
    case u'[':
    case u']':
    case u'(':
    case u')':
    case u'{':
    case u'}':
    case u'"':
    case u'\'':
    case u'`': return true;
    default: return false;
    }
}

// The first usable value: trimmed, wrapper characters kept.
std::optional<QString> firstUsable(std::initializer_list<const std::optional<QString>*> values)
{
    // Passes over placeholders, so with "none" in the first spelling and real text in the second,
    // the second wins. firstNonEmpty would return "none". The pointers themselves must not be
    // null.
    for (const auto* value : values) {
        if (!*value)
            continue;
        const QStringView trimmed = QStringView(**value).trimmed();
        if (isUsableSectionText(trimmed))
            return trimmed.toString();
    }
    return std::nullopt;
}

} // namespace

// Returns the first value that is not blank, as a trimmed copy, in the order the caller lists
// them. The list order is therefore the priority between spellings.
std::optional<QString> firstNonEmpty(std::initializer_list<const std::optional<QString>*> values)
{
    for (const auto* value : values) {
        if (!*value)
            continue;
        const QStringView trimmed = QStringView(**value).trimmed();
        if (!trimmed.isEmpty())
            return trimmed.toString();
    }
    return std::nullopt;
}

bool isUsableSectionText(QStringView trimmedText)
{
    if (trimmedText.isEmpty())
        return false;
    qsizetype begin = 0;
    qsizetype end = trimmedText.size();
    // Needs text that is already trimmed, since a space at either end would stop the stripping
    // there. "[None]" is reduced to "None" and refused, and "{}" is reduced to nothing;
    // "{\"a\":1}" keeps a":1 and is usable. The stripping serves the judgement alone and the
    // caller's text keeps its brackets.
    while (begin < end && isWrapperCharacter(trimmedText[begin]))
        ++begin;
    while (end > begin && isWrapperCharacter(trimmedText[end - 1]))
        --end;
    const QStringView core = trimmedText.mid(begin, end - begin).trimmed();
    if (core.isEmpty())
        return false;
    for (QStringView word : emptyValueWords) {
        if (core.compare(word, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

std::optional<std::int64_t> OpenAIProjectChatUsageEnvelope::resolvedTotalTokens() const
{
    // A reported total counts only when positive. A total of 0 falls through to the sum, so total
    // 0 with 120 input and 30 output tokens gives 150.
    if (totalTokens && *totalTokens > 0)
        return totalTokens;
    // Both sides must be known, under either name, because half a sum would pass for a total.
    if ((!promptTokens && !inputTokens) || (!completionTokens && !outputTokens))
        return std::nullopt;
    const std::int64_t prompt = promptTokens ? *promptTokens : *inputTokens;
    const std::int64_t completion = completionTokens ? *completionTokens : *outputTokens;
    std::int64_t sum = 0;
    // The builtin returns true when the sum does not fit, and the count is then unknown rather
    // than wrapped.
    if (__builtin_add_overflow(prompt, completion, &sum))
        return std::nullopt;
    // A sum of 0 or less reads as no count.
    if (sum >= 1)
        return sum;
    return std::nullopt;
}

std::optional<OpenAIProjectChatUsageEnvelope>
OpenAIProjectChatUsageEnvelope::decode(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    OpenAIProjectChatUsageEnvelope usage;
    // The camel-case spelling is read first and the underscore one fills in when it is missing or
    // null. The result does not record which was used.
    if (!readAliasedInteger(value, "totalTokens", "total_tokens", usage.totalTokens) ||
        !readAliasedInteger(value, "inputTokens", "input_tokens", usage.inputTokens) ||
        !readAliasedInteger(value, "outputTokens", "output_tokens", usage.outputTokens) ||
        !readAliasedInteger(value, "promptTokens", "prompt_tokens", usage.promptTokens) ||
        !readAliasedInteger(value, "completionTokens", "completion_tokens", usage.completionTokens))
        return std::nullopt;
    return usage;
}

std::optional<OpenAIProjectChatResponseEnvelope>
OpenAIProjectChatResponseEnvelope::decode(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    OpenAIProjectChatResponseEnvelope e;
    struct StringField {
        const char* key;
        std::optional<QString> OpenAIProjectChatResponseEnvelope::*field;
    };
    // Pairs a JSON key with the field it fills through a pointer to member, so a new string key
    // needs a field and a row here. The rows' order does not set priority; the resolving methods
    // do that with their own lists.
    static constexpr StringField strings[] = {
        {"id", &OpenAIProjectChatResponseEnvelope::id},
        {"responseID", &OpenAIProjectChatResponseEnvelope::responseID},
        {"responseId", &OpenAIProjectChatResponseEnvelope::responseId},
        {"assistantMessage", &OpenAIProjectChatResponseEnvelope::assistantMessage},
        {"assistant_message", &OpenAIProjectChatResponseEnvelope::assistant_message},
        {"reply", &OpenAIProjectChatResponseEnvelope::reply},
        {"text", &OpenAIProjectChatResponseEnvelope::text},
        {"message", &OpenAIProjectChatResponseEnvelope::message},
        {"content", &OpenAIProjectChatResponseEnvelope::content},
        {"fullContent", &OpenAIProjectChatResponseEnvelope::fullContent},
        {"result", &OpenAIProjectChatResponseEnvelope::result},
        {"proposalSummary", &OpenAIProjectChatResponseEnvelope::proposalSummary},
        {"proposal_summary", &OpenAIProjectChatResponseEnvelope::proposal_summary},
        {"editSummary", &OpenAIProjectChatResponseEnvelope::editSummary},
        {"edit_summary", &OpenAIProjectChatResponseEnvelope::edit_summary},
        {"operationsJSON", &OpenAIProjectChatResponseEnvelope::operationsJSON},
        {"operationsJson", &OpenAIProjectChatResponseEnvelope::operationsJson},
        {"operations_json", &OpenAIProjectChatResponseEnvelope::operations_json},
        {"projectJSON", &OpenAIProjectChatResponseEnvelope::projectJSON},
        {"projectJson", &OpenAIProjectChatResponseEnvelope::projectJson},
        {"project_json", &OpenAIProjectChatResponseEnvelope::project_json},
        {"output_text", &OpenAIProjectChatResponseEnvelope::outputText},
    };
    for (const StringField& field : strings) {
        // One mistyped member refuses the whole envelope: {"id":"a","text":5} yields none, not an
        // envelope with just the id. Keys outside the table are ignored.
        if (!readString(value, field.key, e.*(field.field)))
            return std::nullopt;
    }
    if (!readList(value, "output", e.output, decodeOutputItem) ||
        !readList(value, "candidates", e.candidates, decodeCandidate) ||
        !readList(value, "choices", e.choices, decodeChoice))
        return std::nullopt;
    if (const json* usage = member(value, "usage")) {
        // A usage member that is present but unreadable fails the envelope; a missing or null one
        // leaves the token count unknown.
        e.usage = OpenAIProjectChatUsageEnvelope::decode(*usage);
        if (!e.usage)
            return std::nullopt;
    }
    return e;
}

std::optional<QString> OpenAIProjectChatResponseEnvelope::resolvedResponseID() const
{
    return firstNonEmpty({&responseID, &responseId, &id});
}

std::optional<std::int64_t> OpenAIProjectChatResponseEnvelope::resolvedTotalTokens() const
{
    if (!usage)
        return std::nullopt;
    return usage->resolvedTotalTokens();
}

QString OpenAIProjectChatResponseEnvelope::resolvedOutputText() const
{
    // The nine direct text fields come first, and structuredReply lists the same ones in the same
    // order. Keep the two lists alike, or the same body could yield different messages by the two
    // ways.
    if (auto direct = firstNonEmpty({&outputText, &assistantMessage, &assistant_message, &reply,
                                     &text, &message, &content, &fullContent, &result}))
        return *direct;

    // The nested layouts are tried in turn, output, candidates, choices, and the first with text
    // that is not blank wins, so texts of different layouts are not mixed. Two output texts "A"
    // and "B" become "A", a blank line and "B".
    QStringList texts;
    if (output) {
        for (const auto& item : *output) {
            for (const auto& contentItem : item.content) {
                if (contentItem.text)
                    texts << *contentItem.text;
            }
        }
    }
    if (QString joined = joinedTrimmed(texts); !joined.isEmpty())
        return joined;

    // The list still holds the blank texts of the layout before, so it is cleared before the next
    // one is collected.
    texts.clear();
    if (candidates) {
        for (const auto& candidate : *candidates) {
            for (const auto& part : candidate.partTexts) {
                if (part)
                    texts << *part;
            }
        }
    }
    if (QString joined = joinedTrimmed(texts); !joined.isEmpty())
        return joined;

    texts.clear();
    if (choices) {
        for (const auto& choice : *choices) {
            // One text per choice: the full message, else the delta, else the plain text. Presence
            // decides, so an empty message content still keeps the delta from being used.
            if (choice.messageContent)
                texts << *choice.messageContent;
            else if (choice.deltaContent)
                texts << *choice.deltaContent;
            else if (choice.text)
                texts << *choice.text;
        }
    }
    // Last source, so an empty string here means that the envelope has no text at all.
    return joinedTrimmed(texts);
}

// Builds a reply from fields that already hold the separate parts, without looking for section
// markers. The output, candidates and choices lists are not consulted, so a body that has its text
// just there gives none and is left to resolvedOutputText.
std::optional<OpenAIProjectChatReply> OpenAIProjectChatResponseEnvelope::structuredReply() const
{
    auto messageText = firstNonEmpty({&outputText, &assistantMessage, &assistant_message, &reply,
                                      &text, &message, &content, &fullContent, &result});
    // Placeholders such as "none" are skipped for the summary and payloads, whereas the message
    // above takes the first text that is not blank. Payloads are trimmed but keep a code fence, if
    // they have one.
    auto summary = firstUsable({&proposalSummary, &proposal_summary, &editSummary, &edit_summary});
    auto operations = firstUsable({&operationsJSON, &operationsJson, &operations_json});
    auto project = firstUsable({&projectJSON, &projectJson, &project_json});
    // One part is enough. A body with just a payload still makes a reply, and the fixed sentence
    // below stands in for its missing message.
    if (!messageText && !summary && !operations && !project)
        return std::nullopt;
    OpenAIProjectChatReply reply;
    reply.responseID = resolvedResponseID();
    reply.assistantMessage =
        messageText ? *messageText : QStringLiteral("Nimbra prepared a proposed action.");
    reply.proposalSummary = std::move(summary);
    reply.proposedOperationsJSON = std::move(operations);
    reply.proposedProjectJSON = std::move(project);
    reply.totalTokensUsed = resolvedTotalTokens();
    reply.transport = OpenAIProjectChatTransport::directOpenAI;
    return reply;
}

std::optional<OpenAIProjectChatResponseEnvelope>
decodeStreamResponseEnvelope(const nlohmann::json& data)
{
    if (data.is_object()) {
        if (const json* response = member(data, "response")) {
            // The wrapper decodes only when its "response" member does.
            auto inner = OpenAIProjectChatResponseEnvelope::decode(*response);
            // When the inner object cannot be read, the event itself is tried below. The envelope
            // has no "response" field, so that unreadable member is ignored there and does not
            // fail the second attempt.
            if (inner)
                return inner;
        }
    }
    return OpenAIProjectChatResponseEnvelope::decode(data);
}

std::optional<OpenAIProjectChatStreamDeltaEnvelope>
OpenAIProjectChatStreamDeltaEnvelope::decode(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    OpenAIProjectChatStreamDeltaEnvelope e;
    // A missing "delta" still decodes, so callers must look at the field and not take success as
    // proof that text arrived.
    if (!readString(value, "delta", e.delta))
        return std::nullopt;
    return e;
}

std::optional<OpenAIProjectChatStreamDoneEnvelope>
OpenAIProjectChatStreamDoneEnvelope::decode(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    OpenAIProjectChatStreamDoneEnvelope e;
    // As with the delta, success says nothing about whether "text" was there.
    if (!readString(value, "text", e.text))
        return std::nullopt;
    return e;
}

std::optional<OpenAIProjectChatStreamErrorEnvelope>
OpenAIProjectChatStreamErrorEnvelope::decode(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    OpenAIProjectChatStreamErrorEnvelope e;
    if (const json* error = member(value, "error")) {
        if (!error->is_object() || !readString(*error, "message", e.message))
            return std::nullopt;
        // Set apart from the message, because an error object without one is still an error. A
        // missing or null "error" leaves the flag unset, and an "error" that is no object fails
        // the decode.
        e.hasError = true;
    }
    return e;
}

std::optional<QString> OpenAIProjectChatGeneratePostStreamEnvelope::resolvedErrorMessage() const
{
    // The details come first, and the error text serves when they are missing or blank. None means
    // that neither holds text.
    return firstNonEmpty({&details, &error});
}

std::optional<OpenAIProjectChatGeneratePostStreamEnvelope>
OpenAIProjectChatGeneratePostStreamEnvelope::decode(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    OpenAIProjectChatGeneratePostStreamEnvelope e;
    // Here "error" must be a string, unlike in OpenAIProjectChatStreamErrorEnvelope, where it is
    // an object.
    if (!readString(value, "content", e.content) ||
        !readString(value, "fullContent", e.fullContent) || !readBool(value, "done", e.done) ||
        !readString(value, "error", e.error) || !readString(value, "details", e.details))
        return std::nullopt;
    if (const json* usage = member(value, "usage")) {
        e.usage = OpenAIProjectChatUsageEnvelope::decode(*usage);
        if (!e.usage)
            return std::nullopt;
    }
    return e;
}

QString OpenAIProjectChatFunctionsErrorEnvelope::resolvedMessage() const
{
    // The order goes from details through message to error. The fallback keeps the result from
    // being empty, and it is the same sentence description() uses for a requestFailed error
    // without a message.
    if (auto resolved = firstNonEmpty({&details, &message, &error}))
        return *resolved;
    return QStringLiteral("Nimbra failed to complete the chat request.");
}

std::optional<OpenAIProjectChatFunctionsErrorEnvelope>
OpenAIProjectChatFunctionsErrorEnvelope::decode(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    OpenAIProjectChatFunctionsErrorEnvelope e;
    // The three members are optional, so success depends on types alone. An "error" object fails
    // the read, which is what sends parsedError on to the provider's shape.
    if (!readString(value, "error", e.error) || !readString(value, "details", e.details) ||
        !readString(value, "message", e.message))
        return std::nullopt;
    return e;
}

std::optional<OpenAIProjectChatErrorEnvelope>
OpenAIProjectChatErrorEnvelope::decode(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const json* error = member(value, "error");
    // Stricter than the other envelopes: both the error object and its message string must be
    // present. An empty message string is accepted, and description() then supplies its own
    // sentence.
    if (!error || !error->is_object())
        return std::nullopt;
    const json* message = member(*error, "message");
    if (!message || !message->is_string())
        return std::nullopt;
    return OpenAIProjectChatErrorEnvelope{toQString(*message)};
}

} // namespace frambolt
