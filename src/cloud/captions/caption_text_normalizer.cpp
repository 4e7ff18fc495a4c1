/*
 * Compares and merges two versions of the same caption: timed words and a plain text that may
 * carry better punctuation. matchKey decides whether two pieces are the same word, and
 * punctuationScore which spelling carries more marks. applyingFallbackPunctuation changes the
 * words, pairing them by position when the counts agree and by a short forward search otherwise,
 * while resolvedText chooses the text to show and leaves the words alone.
 */
#include "cloud/captions/caption_text_normalizer.h"

#include "cloud/captions/unicode_text.h"

namespace frambolt::CaptionTextNormalizer {

namespace {

// How many tokens from the cursor on a word may look at when the counts differ.
constexpr int scanWindow = 5;

// Requires as many tokens as words, which the caller checks. A pair whose keys differ keeps its
// word.
std::vector<CaptionWordTiming> byIndex(std::vector<CaptionWordTiming> words,
                                       const QStringList& tokens)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const QString& token = tokens.at(qsizetype(i));
        if (token != words[i].word && shouldApplyFallbackToken(token, words[i].word))
            words[i].word = token;
    }
    return words;
}

// Pairs words with tokens in order although the counts differ. A word without a counterpart in the
// window leaves the cursor in place, so one extra word does not throw off those after it.
std::vector<CaptionWordTiming> byScan(std::vector<CaptionWordTiming> words,
                                      const QStringList& tokens)
{
    qsizetype cursor = 0;
    for (CaptionWordTiming& word : words) {
        const QString key = matchKey(word.word);
        if (key.isEmpty() || cursor >= tokens.size())
            continue;
        const qsizetype last = std::min(tokens.size(), cursor + scanWindow);
        for (qsizetype t = cursor; t < last; ++t) {
            const QString tokenKey = matchKey(tokens.at(t));
            if (tokenKey.isEmpty() || tokenKey != key)
                continue;
            // The token is used up even if its spelling is not taken over, so a repeated word
            // pairs with the next occurrence.
            cursor = t + 1;
            if (shouldApplyFallbackToken(tokens.at(t), word.word))
                word.word = tokens.at(t);
            break;
        }
    }
    return words;
}

} // namespace

QStringList whitespacePieces(const QString& text)
{
    // No white-space character lies outside the basic plane, so UTF-16 units suffice.
    QStringList pieces;
    // The value -1 means that no piece is open; the pass at i == text.size() counts as a space and
    // closes the last one.
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text.at(i).isSpace();
        if (space && start >= 0) {
            pieces << text.mid(start, i - start);
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return pieces;
}

// "Don't" and "dont" share the key "dont", and text made only of punctuation gives an empty key,
// which callers treat as matching nothing.
QString matchKey(const QString& text)
{
    std::u32string kept;
    for (char32_t point : unicode_text::codePoints(text.toLower())) {
        if (unicode_text::isAlphanumeric(point))
            kept.push_back(point);
    }
    return unicode_text::fromCodePoints(kept);
}

int punctuationScore(const QString& text)
{
    int score = 0;
    for (char32_t point : unicode_text::codePoints(text)) {
        if (!unicode_text::isAlphanumeric(point) && !unicode_text::isWhiteSpace(point))
            ++score;
    }
    return score;
}

QStringList textTokens(const QString& text)
{
    QStringList tokens;
    for (const QString& piece : whitespacePieces(text)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty())
            continue;
        // A detached mark joins the token before it, so "Hello !" becomes the one token "Hello!".
        // At the very start there is nothing to join, and it stays a token.
        if (matchKey(trimmed).isEmpty() && !tokens.isEmpty())
            tokens.last() += trimmed;
        else
            tokens << trimmed;
    }
    return tokens;
}

QString resolvedText(const std::vector<CaptionWordTiming>& words, const QString& fallbackText)
{
    const QString fallback = fallbackText.trimmed();
    if (words.empty())
        return fallback;
    QStringList texts;
    for (const CaptionWordTiming& word : words)
        texts << word.word;
    const QString joined = texts.join(QLatin1Char(' ')).trimmed();
    if (fallback.isEmpty())
        return joined;
    const QStringList tokens = textTokens(fallback);
    if (std::size_t(tokens.size()) != words.size())
        return joined;
    // The fallback's spelling is used only if every token has the same non-empty key as its word;
    // a single mismatch selects the joined words.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const QString tokenKey = matchKey(tokens.at(qsizetype(i)));
        if (tokenKey != matchKey(words[i].word) || tokenKey.isEmpty())
            return joined;
    }
    return tokens.join(QLatin1Char(' '));
}

std::vector<CaptionWordTiming> applyingFallbackPunctuation(std::vector<CaptionWordTiming> words,
                                                           const QString& fallbackText)
{
    const QStringList tokens = textTokens(fallbackText);
    if (words.empty() || tokens.isEmpty())
        return words;
    if (std::size_t(tokens.size()) == words.size())
        return byIndex(std::move(words), tokens);
    return byScan(std::move(words), tokens);
}

bool shouldApplyFallbackToken(const QString& token, const QString& word)
{
    if (token == word)
        return false;
    const QString tokenKey = matchKey(token);
    if (tokenKey.isEmpty() || tokenKey != matchKey(word))
        return false;
    // A tie goes to the token, so "hello" takes the capital of "Hello", but "hello," is not
    // replaced by "Hello" and keeps its comma.
    return punctuationScore(token) >= punctuationScore(word);
}

} // namespace frambolt::CaptionTextNormalizer
