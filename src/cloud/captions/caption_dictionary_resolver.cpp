/*
 * Replaces caption words that match dictionary terms. apply parses the dictionary once into sorted
 * entries, takes a segment's own words or makes some from its text, runs them through
 * correctedWords, and touches the segment only when the result differs. correctedWords walks from
 * left to right, asks bestMatch for the best run starting at the current word, and continues after
 * that run, so replaced words are not matched again. Matching works on keys without case, spaces
 * or punctuation, while the term as typed supplies the output. No state survives a call.
 */
#include "cloud/captions/caption_dictionary_resolver.h"

#include "cloud/captions/caption_text_normalizer.h"
#include "cloud/captions/unicode_text.h"

#include <QCollator>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace frambolt::CaptionDictionaryResolver {

namespace {

using CaptionTextNormalizer::matchKey;

// Spaces and tabs are not separators, so a term may consist of several words. A "\r\n" pair yields
// an empty piece between its two characters, which splitTerms drops.
bool isSeparator(QChar c)
{
    switch (c.unicode()) {
    case u',':
    case u';':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

// Counts graphemes rather than UTF-16 units, so a letter with a combining mark weighs as one
// character in sorting and timing.
qsizetype characterCount(const QString& text)
{
    return unicode_text::graphemes(text).size();
}

// The words of a segment: its own, else tokens of its text spread over its span.
std::vector<CaptionWordTiming> resolvedWords(const GeminiCaptionSegment& segment)
{
    if (segment.words && !segment.words->empty())
        return *segment.words;
    QStringList tokens;
    // Pieces without a letter or digit get no timed word, so a lone dash takes no share of the
    // segment's time.
    for (const QString& piece : CaptionTextNormalizer::whitespacePieces(segment.text)) {
        if (!matchKey(piece).isEmpty())
            tokens << piece;
    }
    if (tokens.isEmpty())
        return {};
    const double start = std::max(segment.startSeconds, 0.0);
    const double end = std::max(segment.endSeconds, segment.startSeconds + 0.05);
    return distributedWords(tokens, start, end);
}

int sharedPrefixLength(const QStringList& a, const QStringList& b)
{
    int n = 0;
    while (n < a.size() && n < b.size() && a.at(n) == b.at(n))
        ++n;
    return n;
}

int levenshtein(const QStringList& a, const QStringList& b, int maxDistance)
{
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    // Two rows of the edit-distance table are enough: previous[j] is the cost of turning the first
    // i characters of a into the first j of b, which for i = 0 is j insertions.
    std::vector<int> previous(std::size_t(b.size()) + 1);
    std::iota(previous.begin(), previous.end(), 0);
    std::vector<int> current(previous.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        current[0] = int(i) + 1;
        int rowMinimum = current[0];
        for (qsizetype j = 0; j < b.size(); ++j) {
            const int cost = a.at(i) == b.at(j) ? 0 : 1;
            current[std::size_t(j) + 1] =
                std::min({previous[std::size_t(j) + 1] + 1, current[std::size_t(j)] + 1,
                          previous[std::size_t(j)] + cost});
            rowMinimum = std::min(rowMinimum, current[std::size_t(j) + 1]);
        }
        // The smallest value of a row never decreases from one row to the next, so once it passes
        // the limit the final distance must pass it too.
        if (rowMinimum > maxDistance)
            return maxDistance + 1;
        std::swap(previous, current);
    }
    // This can still exceed maxDistance, because some other cell of the last row may have been
    // within it. Callers therefore have to compare the result with their limit.
    return previous.back();
}

// The leading or trailing run of code points that are not letters, marks or digits.
QString outerPunctuation(const QString& word, bool leading)
{
    // A word with no letter, mark or digit at all is returned whole, for either side.
    const std::u32string points = unicode_text::codePoints(word);
    std::size_t n = 0;
    while (n < points.size() &&
           !unicode_text::isAlphanumeric(leading ? points[n] : points[points.size() - 1 - n]))
        ++n;
    return unicode_text::fromCodePoints(leading ? points.substr(0, n)
                                                : points.substr(points.size() - n));
}

// Takes the opening marks of the first source word and the closing marks of the last, each only
// where the term brings none of its own. With the term "Kubernetes", the source "(kubernets,"
// becomes "(Kubernetes,". Marks between the words of a run are not carried over.
QStringList appliedOuterPunctuation(QStringList tokens,
                                    const std::vector<CaptionWordTiming>& sourceWords)
{
    if (tokens.isEmpty() || sourceWords.empty())
        return tokens;
    const QString leading = outerPunctuation(sourceWords.front().word, true);
    if (!leading.isEmpty() && outerPunctuation(tokens.first(), true).isEmpty())
        tokens.first().prepend(leading);
    const QString trailing = outerPunctuation(sourceWords.back().word, false);
    if (!trailing.isEmpty() && outerPunctuation(tokens.last(), false).isEmpty())
        tokens.last().append(trailing);
    return tokens;
}

// With equal counts each replacement inherits the timing of the word it stands for. Otherwise the
// tokens are spread over the whole run, as when "open ai" becomes the single word "OpenAI". The
// source must not be empty, which holds because a match covers at least one word.
std::vector<CaptionWordTiming> replacementWords(const CaptionDictionaryMatch& match,
                                                const std::vector<CaptionWordTiming>& source)
{
    const QStringList tokens = appliedOuterPunctuation(match.entry.surfaceTokens, source);
    if (std::size_t(tokens.size()) == source.size()) {
        std::vector<CaptionWordTiming> words = source;
        for (std::size_t k = 0; k < words.size(); ++k)
            words[k].word = tokens.at(qsizetype(k));
        return words;
    }
    const double start = source.front().startSeconds;
    // A last word without an end contributes its start instead, and the 0.01 s minimum below keeps
    // the span from being empty.
    const double lastEnd = source.back().endSeconds.value_or(source.back().startSeconds);
    return distributedWords(tokens, start, std::max(lastEnd, start + 0.01));
}

} // namespace

QStringList splitTerms(const QString& dictionary)
{
    QStringList terms;
    qsizetype start = 0;
    // The index runs one past the last character so that the end of the text closes the final term
    // just as a separator would.
    for (qsizetype i = 0; i <= dictionary.size(); ++i) {
        if (i < dictionary.size() && !isSeparator(dictionary.at(i)))
            continue;
        const QString term = dictionary.mid(start, i - start).trimmed();
        if (!term.isEmpty())
            terms << term;
        start = i + 1;
    }
    return terms;
}

// Joining without a space makes word boundaries irrelevant: "Open AI" as two words and "OpenAI" as
// one both give "openai".
QString normalizedKey(const QStringList& texts)
{
    return matchKey(texts.join(QString()));
}

QStringList uniqueTerms(const QString& dictionary)
{
    QStringList terms;
    QSet<QString> seen;
    for (const QString& term : splitTerms(dictionary)) {
        // Because the key ignores case and spaces, "OpenAI, open ai" keeps just "OpenAI", the
        // spelling typed first.
        const QString key = normalizedKey({term});
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        terms << term;
    }
    return terms;
}

std::vector<CaptionDictionaryEntry> parsedEntries(const QString& dictionary)
{
    struct Keyed {
        CaptionDictionaryEntry entry;
        qsizetype keyLength;
    };
    std::vector<Keyed> keyed;
    for (const QString& term : uniqueTerms(dictionary)) {
        CaptionDictionaryEntry entry{term, CaptionTextNormalizer::whitespacePieces(term),
                                     normalizedKey({term})};
        const qsizetype length = characterCount(entry.normalizedKey);
        keyed.push_back({std::move(entry), length});
    }
    QCollator collator; // the current locale
    // The order has an effect on matching: bestMatch keeps the earlier entry when distance, run
    // length and key length are all equal.
    std::stable_sort(keyed.begin(), keyed.end(), [&collator](const Keyed& a, const Keyed& b) {
        if (a.keyLength != b.keyLength)
            return a.keyLength > b.keyLength;
        return collator.compare(a.entry.surfaceText, b.entry.surfaceText) < 0;
    });
    std::vector<CaptionDictionaryEntry> entries;
    entries.reserve(keyed.size());
    for (Keyed& k : keyed)
        entries.push_back(std::move(k.entry));
    return entries;
}

// Gives every token a share of the time in proportion to its key length. "Open" and "Source" over
// 0 to 2 s weigh 4 and 6, so they get 0 to 0.8 and 0.8 to 2.
std::vector<CaptionWordTiming> distributedWords(const QStringList& tokens, double start, double end)
{
    if (tokens.isEmpty())
        return {};
    // A single token takes the given times as they are, without the clamping applied below.
    if (tokens.size() == 1)
        return {CaptionWordTiming{tokens.first(), start, end}};
    const double s = std::max(start, 0.0);
    const double e = std::max(end, s + 0.05);
    const double d = e - s;
    std::vector<double> weights;
    double total = 0;
    for (const QString& token : tokens) {
        // The minimum of 1 gives a token made only of punctuation some time as well.
        weights.push_back(double(std::max<qsizetype>(characterCount(matchKey(token)), 1)));
        total += weights.back();
    }
    total = std::max(total, 1.0);
    std::vector<CaptionWordTiming> words;
    double before = 0;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const double wordStart = s + d * before / total;
        double wordEnd = e;
        // The last word ends exactly at e. Earlier ones last at least 0.01 s, but the next start
        // is still computed from the weights, so in a very short span neighbouring words can
        // overlap.
        if (k + 1 < tokens.size()) {
            wordEnd = std::min(s + d * (before + weights[std::size_t(k)]) / total, e);
            wordEnd = std::max(wordEnd, wordStart + 0.01);
        }
        words.push_back(CaptionWordTiming{tokens.at(k), wordStart, wordEnd});
        before += weights[std::size_t(k)];
    }
    return words;
}

int levenshteinDistance(const QString& a, const QString& b, int maxDistance)
{
    return levenshtein(unicode_text::graphemes(a), unicode_text::graphemes(b), maxDistance);
}

// Tries every run of words starting at index, up to the span limit, against every entry. Equal
// keys count as distance 0; other pairs have to pass the length, prefix and distance checks in
// turn, cheapest first.
std::optional<CaptionDictionaryMatch> bestMatch(int index,
                                                const std::vector<CaptionWordTiming>& words,
                                                const std::vector<CaptionDictionaryEntry>& entries,
                                                int maximumSourceSpan)
{
    const int available = int(words.size()) - index;
    std::optional<CaptionDictionaryMatch> best;
    // Entry keys are split into characters once here, because the loops below need them again for
    // each run length.
    std::vector<QStringList> entryCharacters;
    entryCharacters.reserve(entries.size());
    for (const CaptionDictionaryEntry& entry : entries)
        entryCharacters.push_back(unicode_text::graphemes(entry.normalizedKey));

    for (int span = std::min(available, maximumSourceSpan); span >= 1; --span) {
        QStringList texts;
        for (int k = 0; k < span; ++k)
            texts << words[std::size_t(index + k)].word;
        const QString spanKey = normalizedKey(texts);
        if (spanKey.isEmpty())
            continue;
        const QStringList spanCharacters = unicode_text::graphemes(spanKey);
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const CaptionDictionaryEntry& entry = entries[e];
            if (entry.normalizedKey.isEmpty())
                continue;
            std::optional<int> distance;
            if (spanKey == entry.normalizedKey) {
                distance = 0;
            } else {
                const QStringList& entryChars = entryCharacters[e];
                const qsizetype shorter = std::min(spanCharacters.size(), entryChars.size());
                // Keys under six characters must match exactly, since one edit would turn one
                // short word into another, such as "reach" into "react".
                if (shorter < 6)
                    continue;
                // The shorter key sets the tolerance: "kubernets" with 9 characters against
                // "kubernetes" with 10 allows one edit, which is just what it needs. From 10
                // characters on, two are allowed.
                const int allowed = shorter >= 10 ? 2 : 1;
                // The difference in length is a lower bound of the edit distance, so such pairs
                // can be skipped without computing it.
                if (std::abs(spanCharacters.size() - entryChars.size()) > allowed)
                    continue;
                // The first two characters have to agree, so "ration" is not replaced by "nation"
                // although they are one edit apart.
                if (spanCharacters.first() != entryChars.first() ||
                    sharedPrefixLength(spanCharacters, entryChars) < 2)
                    continue;
                const int d = levenshtein(spanCharacters, entryChars, allowed);
                if (d > allowed)
                    continue;
                distance = d;
            }
            // A smaller distance wins first, then the longer run, then the longer key. An exact
            // match of one word therefore beats an inexact match of two.
            const bool better =
                !best || *distance < best->distance ||
                (*distance == best->distance && span > best->spanCount) ||
                (*distance == best->distance && span == best->spanCount &&
                 entryCharacters[e].size() > characterCount(best->entry.normalizedKey));
            if (better)
                best = CaptionDictionaryMatch{entry, span, *distance};
        }
    }
    return best;
}

std::vector<CaptionWordTiming> correctedWords(const std::vector<CaptionWordTiming>& words,
                                              const std::vector<CaptionDictionaryEntry>& entries)
{
    if (words.empty())
        return words;
    qsizetype mostTokens = 1;
    for (const CaptionDictionaryEntry& entry : entries)
        mostTokens = std::max(mostTokens, entry.surfaceTokens.size());
    // Two words more than the longest term has, and at least four, so that a term transcribed in
    // pieces is still found: "open a i" is three words for the one-word "OpenAI".
    const int maximumSpan = int(std::max<qsizetype>(mostTokens + 2, 4));
    std::vector<CaptionWordTiming> corrected;
    std::size_t i = 0;
    while (i < words.size()) {
        if (auto match = bestMatch(int(i), words, entries, maximumSpan)) {
            const std::vector<CaptionWordTiming> source(words.begin() + std::ptrdiff_t(i),
                                                        words.begin() + std::ptrdiff_t(i) +
                                                            match->spanCount);
            for (CaptionWordTiming& word : replacementWords(*match, source))
                corrected.push_back(std::move(word));
            // Skipping the whole run guarantees progress, as spanCount is at least 1.
            i += std::size_t(match->spanCount);
        } else {
            corrected.push_back(words[i]);
            ++i;
        }
    }
    return corrected;
}

std::vector<GeminiCaptionSegment> apply(const QString& dictionary,
                                        std::vector<GeminiCaptionSegment> segments)
{
    const std::vector<CaptionDictionaryEntry> entries = parsedEntries(dictionary);
    if (entries.empty())
        return segments;
    for (GeminiCaptionSegment& segment : segments) {
        const std::vector<CaptionWordTiming> words = resolvedWords(segment);
        if (words.empty())
            continue;
        std::vector<CaptionWordTiming> corrected = correctedWords(words, entries);
        // A term already spelled as in the dictionary is matched and replaced by itself; this
        // comparison then leaves the segment's times and text alone.
        if (corrected == words)
            continue;
        // The segment's bounds are taken from its words, with the start not below zero and a
        // length of at least 0.05 s.
        const double start = std::max(corrected.front().startSeconds, 0.0);
        const double lastEnd = corrected.back().endSeconds.value_or(corrected.back().startSeconds);
        segment.startSeconds = start;
        segment.endSeconds = std::max(lastEnd, start + 0.05);
        // Reads corrected and the previous text, so it has to run before the words are moved out
        // on the next line.
        segment.text = CaptionTextNormalizer::resolvedText(corrected, segment.text);
        segment.words = std::move(corrected);
    }
    return segments;
}

} // namespace frambolt::CaptionDictionaryResolver
