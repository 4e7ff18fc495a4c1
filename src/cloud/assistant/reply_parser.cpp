/*
 * Cuts a model's text at its section markers, unwraps fenced payloads, and writes diagnostic lines
 * and errors from replies and response bodies. A finished answer goes through parseReply, which
 * checks the marker order and then normalizes the sections; a growing one goes through the preview
 * and draft functions, which accept missing ends. Payload scanning works on views into the
 * caller's text and copies at the last step, so a returned view lives no longer than that text.
 * What counts as an empty section is decided by isUsableSectionText, shared with the response
 * envelopes.
 */
#include "cloud/assistant/reply_parser.h"

#include "cloud/assistant/chat_text.h"
#include "cloud/assistant/response_envelopes.h"
#include "cloud/http_client.h"

#include <QStringDecoder>
#include <QStringList>

namespace frambolt::ProjectChatReplyParser {

namespace {

constexpr QStringView responseMarker = u"RESPONSE:";
constexpr QStringView summaryMarker = u"EDIT_SUMMARY:";
constexpr QStringView operationsMarker = u"OPERATIONS_JSON:";
constexpr QStringView projectMarker = u"PROJECT_JSON:";
constexpr QStringView fence = u"```";

// Needs from <= to: a negative length would make mid() run to the end of the text. parseReply
// checks the marker order before it calls this.
QString trimmedSection(QStringView text, qsizetype from, qsizetype to)
{
    return text.mid(from, to - from).trimmed().toString();
}

std::optional<QString> trimmedOrNone(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t.toString();
}

// The white space of the fence pattern's \s: space, tab, line feed, vertical tab, form feed
// and carriage return.
bool isPatternSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

QString number(qint64 value)
{
    return QString::number(value);
}

QString truth(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<QString> utf8Text(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held for a next call. The decoding happens on conversion to QString, so hasError()
    // means something only after that line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString jsonTypeName(const nlohmann::json& value)
{
    if (value.is_string())
        return QStringLiteral("string");
    if (value.is_boolean())
        return QStringLiteral("boolean");
    if (value.is_number())
        return QStringLiteral("number");
    if (value.is_null())
        return QStringLiteral("null");
    return QString::fromLatin1(value.type_name());
}

} // namespace

OpenAIProjectChatReply parseReply(const QString& text, const std::optional<QString>& responseID,
                                  std::optional<std::int64_t> totalTokensUsed)
{
    const QStringView t = QStringView(text).trimmed();
    OpenAIProjectChatReply reply;
    reply.responseID = responseID;
    reply.totalTokensUsed = totalTokensUsed;
    reply.transport = OpenAIProjectChatTransport::directOpenAI;
    reply.assistantMessage = t.toString();

    // For "RESPONSE: Hi EDIT_SUMMARY: none" r is 0 and e is 13. The message is what lies between
    // offsets 9 and 13, trimmed to "Hi", and the summary "none" is later normalized to absent.
    const qsizetype r = t.indexOf(responseMarker);
    const qsizetype e = t.indexOf(summaryMarker);
    if (r < 0 || e < 0)
        return reply;
    const qsizetype o = t.indexOf(operationsMarker);
    const qsizetype p = t.indexOf(projectMarker);
    // The sections only mean something in the format's order; anything else reads as a
    // plain answer rather than as sections cut at the wrong places.
    const bool ordered =
        r + responseMarker.size() <= e && (o < 0 || o >= e + summaryMarker.size()) &&
        (p < 0 || (p >= e + summaryMarker.size() && (o < 0 || p >= o + operationsMarker.size())));
    if (!ordered)
        return reply;

    const QString response = trimmedSection(t, r + responseMarker.size(), e);
    // The summary runs to the next marker present: operations, else project, else the end of the
    // text. The order check has made sure that operations come before project when both exist.
    const qsizetype summaryEnd = o >= 0 ? o : (p >= 0 ? p : t.size());
    const QString summary = trimmedSection(t, e + summaryMarker.size(), summaryEnd);
    std::optional<QString> operations;
    if (o >= 0)
        operations = trimmedSection(t, o + operationsMarker.size(), p >= 0 ? p : t.size());
    std::optional<QString> project;
    if (p >= 0)
        project = trimmedSection(t, p + projectMarker.size(), t.size());

    // Sections that are blank or hold an empty-value word such as "none" become absent here, so a
    // reader of the reply can take presence as a real proposal.
    reply.proposalSummary = normalizedOptionalReplySectionText(summary);
    reply.proposedOperationsJSON = normalizedReplyPayloadText(operations);
    reply.proposedProjectJSON = normalizedReplyPayloadText(project);
    // With an empty RESPONSE section the message stays the whole trimmed text set at the top.
    if (!response.isEmpty())
        reply.assistantMessage = response;
    return reply;
}

QString previewAssistantText(QStringView text)
{
    const QStringView t = text.trimmed();
    // Unlike parseReply this needs just the first marker, since the summary marker may not have
    // arrived yet. Until "RESPONSE:" is complete the whole text is shown.
    const qsizetype r = t.indexOf(responseMarker);
    if (r < 0)
        return t.toString();
    QStringView rest = t.mid(r + responseMarker.size());
    const qsizetype e = rest.indexOf(summaryMarker);
    if (e >= 0)
        rest = rest.left(e);
    return rest.trimmed().toString();
}

std::optional<QString> replySectionText(QStringView text, QStringView marker,
                                        std::optional<QStringView> stopMarker)
{
    // The stop marker is looked for after the start marker, so an earlier occurrence does not cut
    // the section. A missing stop marker lets the section run to the end; a blank section counts
    // as absent.
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    QStringView rest = text.mid(at + marker.size());
    if (stopMarker) {
        const qsizetype stop = rest.indexOf(*stopMarker);
        if (stop >= 0)
            rest = rest.left(stop);
    }
    return trimmedOrNone(rest);
}

std::optional<QString> normalizedOptionalReplySectionText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QStringView t = QStringView(*text).trimmed();
    if (!isUsableSectionText(t))
        return std::nullopt;
    return t.toString();
}

namespace {

// The views behind the text functions below: a growing answer is scanned once per report,
// and copied only for the result.

// The first fence from `from`, found by its first backtick: a search for one character is
// the quick one, and JSON text rarely holds a backtick.
qsizetype indexOfFence(QStringView text, qsizetype from)
{
    for (qsizetype at = text.indexOf(u'`', from); at >= 0; at = text.indexOf(u'`', at + 1)) {
        if (text.mid(at, fence.size()) == fence)
            return at;
    }
    return -1;
}

std::optional<QStringView> fencedBlockView(QStringView text)
{
    // The first match of ```(?:json)?\s*([\s\S]*?)\s*``` without regard to letter case,
    // found by one forward scan: a regular-expression engine backtracks over a long unclosed
    // block on every call, and the stream parsers call this once per piece of a growing
    // answer. When the first opening fence has no closing fence after it, no later one has.
    const qsizetype open = indexOfFence(text, 0);
    if (open < 0)
        return std::nullopt;
    // In "```json\n{}\n```" the fence opens at 0, start moves to 3, past "json" to 7 and past the
    // line feed to 8. The closing fence is at 11, end steps back to 10, and the view holds "{}".
    qsizetype start = open + fence.size();
    if (text.mid(start).startsWith(u"json", Qt::CaseInsensitive))
        start += 4;
    while (start < text.size() && isPatternSpace(text[start]))
        ++start;
    const qsizetype close = indexOfFence(text, start);
    if (close < 0)
        return std::nullopt;
    qsizetype end = close;
    // Stops at start, so a block of nothing but white space gives an empty view, which is still a
    // complete block and not the same as none.
    while (end > start && isPatternSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Removes what there is of a fence at the start of the text. Without an opening fence there the
// trimmed text comes back unchanged, and a missing closing fence leaves everything up to the end,
// where fencedBlockView would report no block.
QStringView partialBlockView(QStringView text)
{
    QStringView t = text.trimmed();
    if (!t.startsWith(fence))
        return t;
    t = t.mid(fence.size()).trimmed();
    if (t.startsWith(u"json", Qt::CaseInsensitive))
        t = t.mid(4).trimmed();
    const qsizetype close = indexOfFence(t, 0);
    if (close >= 0)
        t = t.left(close);
    return t.trimmed();
}

// The trimmed text when it is usable section content (not blank, no empty-value word).
std::optional<QStringView> usableView(QStringView text)
{
    const QStringView t = text.trimmed();
    if (!isUsableSectionText(t))
        return std::nullopt;
    return t;
}

std::optional<QStringView> payloadPreviewView(QStringView text)
{
    const auto normalized = usableView(text);
    if (!normalized)
        return std::nullopt;
    // A complete block wins even when other text stands before it. The second trim matters because
    // trimmed() also removes Unicode spaces, which isPatternSpace does not know.
    if (const auto block = fencedBlockView(*normalized)) {
        const QStringView content = block->trimmed();
        if (content.isEmpty())
            return std::nullopt;
        return content;
    }
    // No complete block. An opening fence at the start is dropped; no closing fence follows
    // it (that would have made a complete block), so none is looked for again.
    QStringView partial = *normalized;
    if (partial.startsWith(fence)) {
        partial = partial.mid(fence.size()).trimmed();
        if (partial.startsWith(u"json", Qt::CaseInsensitive))
            partial = partial.mid(4).trimmed();
    }
    // The check is repeated because dropping the fence can leave nothing to show: "```json" passes
    // the first check as the word "json" and is empty now. A lone "{" is held back too, while
    // "{\"a" is shown.
    return usableView(partial);
}

std::optional<QString> payloadPreview(QStringView text)
{
    if (const auto view = payloadPreviewView(text))
        return view->toString();
    return std::nullopt;
}

} // namespace

std::optional<QString> fencedCodeBlockContent(QStringView text)
{
    if (const auto block = fencedBlockView(text))
        return block->toString();
    return std::nullopt;
}

QString partialCodeBlockContent(QStringView text)
{
    return partialBlockView(text).toString();
}

// For finished payloads. A complete fenced block is unwrapped, and other text, including an
// unclosed fence, is kept as it is. "```json\n```" gives an empty string here, where the preview
// variant gives none.
std::optional<QString> normalizedReplyPayloadText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const auto t = usableView(*text);
    if (!t)
        return std::nullopt;
    if (const auto block = fencedBlockView(*t))
        return block->trimmed().toString();
    return t->toString();
}

std::optional<QString> normalizedReplyPayloadPreview(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return payloadPreview(*text);
}

// The result points into text, and ProjectDraftTracker subtracts the two data pointers to learn
// where the draft starts. Returning a view of a temporary copy would break that offset as well as
// the lifetime.
std::optional<QStringView> extractedProjectJSONDraftView(QStringView text)
{
    const qsizetype p = text.indexOf(projectMarker);
    if (p >= 0) {
        const QStringView rest = text.mid(p + projectMarker.size()).trimmed();
        if (!rest.isEmpty()) {
            if (auto preview = payloadPreviewView(rest))
                return preview;
        }
    }
    // Once the project section has been named, even without its colon yet or in other letter case,
    // the operations are not offered as the draft. Otherwise the draft would go on showing
    // operations while the project is about to arrive.
    if (text.contains(u"PROJECT_JSON", Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype o = text.indexOf(operationsMarker);
    if (o < 0)
        return std::nullopt;
    QStringView section = text.mid(o + operationsMarker.size());
    if (const qsizetype stop = section.indexOf(projectMarker); stop >= 0)
        section = section.left(stop);
    if (section.trimmed().isEmpty())
        return std::nullopt;
    return payloadPreviewView(section);
}

std::optional<QString> extractedProjectJSONDraft(QStringView text)
{
    if (const auto view = extractedProjectJSONDraftView(text))
        return view->toString();
    return std::nullopt;
}

QString diagnosticPreview(QStringView text, qsizetype limit)
{
    QString line = text.toString();
    // Escaping comes before trimming, so line breaks at the ends stay visible: "a\n" gives "a"
    // followed by a backslash and an n.
    line.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    line.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    const QStringView t = QStringView(line).trimmed();
    const qsizetype cut = chat_text::prefixLength(t, limit);
    // The three dots are added to the cut text, so a shortened line is longer than limit by their
    // length.
    if (cut < t.size())
        return t.left(cut).toString() + QStringLiteral("...");
    if (t.isEmpty())
        return QStringLiteral("<empty>");
    return t.toString();
}

QString replyDiagnosticSummary(const OpenAIProjectChatReply& reply, bool includePreviews)
{
    const bool hasSummary = reply.proposalSummary && !reply.proposalSummary->isEmpty();
    // An absent payload and an empty one both count 0, and a missing token count is written as
    // tokens=0. The line therefore cannot tell absent from empty; the previews below can.
    QStringList items{
        QStringLiteral("assistantChars=") +
            number(chat_text::characterCount(reply.assistantMessage)),
        QStringLiteral("summary=") + truth(hasSummary),
        QStringLiteral("operationsChars=") +
            number(reply.proposedOperationsJSON
                       ? chat_text::characterCount(*reply.proposedOperationsJSON)
                       : 0),
        QStringLiteral("projectChars=") +
            number(reply.proposedProjectJSON ? chat_text::characterCount(*reply.proposedProjectJSON)
                                             : 0),
        QStringLiteral("tokens=") + number(reply.totalTokensUsed.value_or(0)),
    };
    // The previews carry the answer's own text. Without them the line holds counts and a flag,
    // whatever the reply says.
    if (includePreviews) {
        items << QStringLiteral("assistantPreview=") +
                     diagnosticPreview(reply.assistantMessage, 1200);
        if (reply.proposalSummary)
            items << QStringLiteral("summaryPreview=") +
                         diagnosticPreview(*reply.proposalSummary, 800);
        if (reply.proposedOperationsJSON)
            items << QStringLiteral("operationsPreview=") +
                         diagnosticPreview(*reply.proposedOperationsJSON, 2000);
        if (reply.proposedProjectJSON)
            items << QStringLiteral("projectPreview=") +
                         diagnosticPreview(*reply.proposedProjectJSON, 2000);
    }
    return items.join(QLatin1Char(' '));
}

QString responseDataDiagnosticSummary(const QByteArray& body)
{
    QStringList items{QStringLiteral("bytes=") + number(body.size())};
    const auto text = utf8Text(body);
    // A body that is not valid UTF-8 is flagged instead of previewed, and an empty body adds
    // neither item.
    if (text)
        items << QStringLiteral("bodyPreview=") + diagnosticPreview(*text, 4000);
    else if (!body.isEmpty())
        items << QStringLiteral("nonUTF8=true");
    // Parsed JSON adds its shape; text that does not parse adds a short preview instead. A body
    // that is neither leaves the byte count and the flag.
    if (const auto parsed = parseJsonLimited(body.constData(), body.size()))
        items << jsonShapeDiagnosticSummary(*parsed);
    else if (text)
        items << QStringLiteral("textPreview=") + diagnosticPreview(*text, 240);
    return items.join(QLatin1Char(' '));
}

QString jsonShapeDiagnosticSummary(const nlohmann::json& value)
{
    if (value.is_array())
        return QStringLiteral("jsonArrayCount=") + number(qint64(value.size()));
    if (!value.is_object())
        return QStringLiteral("jsonScalar=") + jsonTypeName(value);

    QStringList keys;
    for (const auto& [key, member] : value.items()) {
        // Lists at most 12 names. nlohmann::json keeps object keys sorted, so for a larger object
        // these are the first in sort order, not the first in the body.
        if (keys.size() == 12)
            break;
        keys << QString::fromStdString(key);
    }
    QStringList items{QStringLiteral("jsonKeys=[") + keys.join(QLatin1Char(',')) +
                      QLatin1Char(']')};
    const auto arrayCount = [&](const char* key, const QString& label) {
        const auto it = value.find(key);
        if (it != value.end() && it->is_array())
            items << label + number(qint64(it->size()));
    };
    const auto firstStringChars = [&](std::initializer_list<const char*> keysInOrder,
                                      const QString& label) {
        for (const char* key : keysInOrder) {
            const auto it = value.find(key);
            // The first key that holds a string decides, even an empty one, and other types are
            // passed over: {"text":1,"reply":"Hi"} gives inlineTextChars=2. With no string under
            // the keys the item is left out.
            if (it != value.end() && it->is_string()) {
                const auto& s = it->get_ref<const std::string&>();
                items << label + number(chat_text::characterCount(
                                     QString::fromUtf8(s.data(), qsizetype(s.size()))));
                return;
            }
        }
    };
    arrayCount("output", QStringLiteral("outputCount="));
    arrayCount("candidates", QStringLiteral("candidates="));
    arrayCount("choices", QStringLiteral("choices="));
    firstStringChars({"output_text", "text", "reply"}, QStringLiteral("inlineTextChars="));
    firstStringChars({"operationsJSON", "operations_json"}, QStringLiteral("operationsChars="));
    firstStringChars({"projectJSON", "project_json"}, QStringLiteral("projectChars="));
    return items.join(QLatin1Char(' '));
}

OpenAIProjectChatServiceError parsedError(const QByteArray& body, int statusCode)
{
    if (const auto parsed = parseJsonLimited(body.constData(), body.size())) {
        // The two shapes differ in "error": the functions envelope wants a string there, the
        // provider's wants an object with a message. {"error":{"message":"x"}} therefore fails the
        // first decode and gets its message from the second.
        if (auto functions = OpenAIProjectChatFunctionsErrorEnvelope::decode(*parsed))
            return OpenAIProjectChatServiceError::requestFailed(functions->resolvedMessage());
        if (auto provider = OpenAIProjectChatErrorEnvelope::decode(*parsed))
            return OpenAIProjectChatServiceError::requestFailed(provider->message);
    }
    return OpenAIProjectChatServiceError::status(statusCode);
}

} // namespace frambolt::ProjectChatReplyParser
