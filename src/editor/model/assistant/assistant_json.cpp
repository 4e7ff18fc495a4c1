#include "editor/model/assistant/assistant_json.h"

#include <QTextBoundaryFinder>

namespace frambolt {

std::optional<AssistantJson> parseAssistantJson(const QByteArray& utf8)
{
    bool tooDeep = false;
    const auto limitDepth = [&tooDeep](int depth, AssistantJson::parse_event_t, AssistantJson&) {
        tooDeep = tooDeep || depth > kAssistantJsonDepthLimit;
        return !tooDeep;
    };
    // The parser itself keeps its nesting on a heap stack; the callback stops the tree from
    // growing past the limit, and the result is refused as a whole.
    auto parsed = AssistantJson::parse(utf8.constBegin(), utf8.constEnd(), limitDepth, false);
    if (tooDeep || parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

std::optional<AssistantJson> parseAssistantJson(const QString& text)
{
    return parseAssistantJson(text.toUtf8());
}

QString compactJsonText(const AssistantJson& value, bool sortedKeys)
{
    std::string text;
    if (sortedKeys)
        text = nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    else
        text = value.dump(-1, ' ', false, AssistantJson::error_handler_t::replace);
    return QString::fromStdString(text);
}

qsizetype graphemeCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    // Plain ASCII, by far the common case (a whole-project answer is hundreds of kilobytes of
    // JSON): every character is a cluster of its own except CR LF, which is one.
    qsizetype crlf = 0;
    bool ascii = true;
    for (qsizetype i = 0; i < text.size() && ascii; ++i) {
        const char16_t c = text[i].unicode();
        ascii = c < 0x80;
        crlf += c == u'\n' && i > 0 && text[i - 1] == u'\r';
    }
    if (ascii)
        return text.size() - crlf;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemePrefix(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        position = next;
        ++seen;
    }
    return text.left(position);
}

} // namespace frambolt
