/*
 * Finds the wording a user wants for a caption inside a plain sentence and tidies it. Two patterns
 * capture the tail of the prompt, and the cleaner then cuts, unquotes and length-checks it. The
 * quote finder serves twice: inside the cleaner, and as the gate that a "make" request has to pass
 * first.
 */
#include "editor/model/assistant/caption_replacement_text.h"

#include "editor/model/assistant/assistant_json.h"

#include <QRegularExpression>

namespace frambolt {

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool opensAt(const QString& text, qsizetype i)
{
    // The test for index 0 comes first, so the look at the previous character stays inside the
    // text.
    return i == 0 || !isWordCharacter(text.at(i - 1));
}

bool closesAt(const QString& text, qsizetype i)
{
    return i + 1 >= text.size() || !isWordCharacter(text.at(i + 1));
}

QString strippedQuotes(QString text)
{
    const auto isQuote = [](QChar c) {
        return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`');
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isQuote(text.at(begin)))
        ++begin;
    while (end > begin && isQuote(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

std::optional<QString> projectChatFirstQuotedText(const QString& text)
{
    // The whole text is searched for one kind of quote before the next is tried: in say 'a' or "b"
    // the result is b.
    for (const QChar quote : {QLatin1Char('"'), QLatin1Char('\''), QLatin1Char('`')}) {
        qsizetype open = -1;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == quote && opensAt(text, i)) {
                open = i;
                break;
            }
        }
        if (open < 0)
            continue;
        qsizetype close = -1;
        // A mark followed by a word character is passed over, so 'don't go' closes at its last
        // mark and yields don't go.
        for (qsizetype i = open + 1; i < text.size(); ++i) {
            if (text.at(i) == quote && closesAt(text, i)) {
                close = i;
                break;
            }
        }
        if (close < 0)
            continue;
        const QString inner = text.mid(open + 1, close - open - 1).trimmed();
        if (!inner.isEmpty())
            return inner;
    }
    return std::nullopt;
}

std::optional<QString> projectChatCleanCaptionReplacementText(const QString& captured)
{
    QString text = captured.trimmed();
    for (const char* marker :
         {" while preserving", " while keeping", " preserving", " and preserve", " but preserve"}) {
        // The cut comes before the search for quotes, so in Hello while keeping the "bold" style
        // the quoted word is not taken for the caption.
        const qsizetype at = text.indexOf(QLatin1String(marker), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            text = text.left(at).trimmed();
            break;
        }
    }
    const auto quoted = projectChatFirstQuotedText(text);
    if (quoted)
        text = *quoted;
    // Also removes a mark without a partner, which the quote finder does not report: "Hello
    // becomes Hello.
    text = strippedQuotes(text.trimmed());
    if (!quoted && text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
        text = text.trimmed();
    }
    // Counted in user-perceived characters, so an emoji made of several code units uses up one of
    // the 500.
    if (text.isEmpty() || graphemeCount(text) > kCaptionReplacementMaximumCharacters)
        return std::nullopt;
    return text;
}

std::optional<QString> projectChatDirectCaptionReplacementText(const QString& prompt)
{
    const QString trimmed = prompt.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const auto options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    // Not anchored at the start, so a polite opening is allowed: "please change the caption to Hi"
    // captures Hi.
    static const QRegularExpression setPattern(
        QStringLiteral("\\b(?:change|replace|update|set)\\s+(?:the\\s+)?(?:caption|captions|"
                       "subtitle|subtitles)(?:\\s+text)?\\s+(?:to|as|with)\\s+(.+)$"),
        options);
    static const QRegularExpression makePattern(
        QStringLiteral("\\bmake\\s+(?:the\\s+)?(?:caption|captions|subtitle|subtitles)"
                       "(?:\\s+text)?\\s+(.+)$"),
        options);
    if (const auto match = setPattern.match(trimmed); match.hasMatch()) {
        // A match whose text is refused does not end the search; the "make" pattern still gets its
        // turn.
        if (auto text = projectChatCleanCaptionReplacementText(match.captured(1)))
            return text;
    }
    if (const auto match = makePattern.match(trimmed); match.hasMatch()) {
        if (projectChatFirstQuotedText(match.captured(1)))
            return projectChatCleanCaptionReplacementText(match.captured(1));
    }
    return std::nullopt;
}

QString projectChatSnippet(const QString& text, int limit)
{
    const QString trimmed = text.trimmed();
    if (graphemeCount(trimmed) <= limit)
        return trimmed;
    // The dots come on top of the limit: with a limit of 10, a longer text gives 10 characters and
    // three dots.
    return graphemePrefix(trimmed, limit) + QStringLiteral("...");
}

} // namespace frambolt
