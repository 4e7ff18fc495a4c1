#pragma once

// Corrects transcribed caption words against the user's caption dictionary: a run of words
// whose comparison key equals, or nearly equals, a term's key is replaced by the term as
// typed, with the word times carried over or spread and the outer punctuation kept. The
// dictionary is free text: terms separated by commas, semicolons or line breaks. Stateless
// (every call parses the text again); any thread.

#include "cloud/captions/caption_segment.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace frambolt::CaptionDictionaryResolver {

struct CaptionDictionaryEntry {
    QString surfaceText;       // the term as typed, trimmed
    QStringList surfaceTokens; // its white-space pieces, the replacement words
    QString normalizedKey;     // never empty

    bool operator==(const CaptionDictionaryEntry&) const = default;
};

struct CaptionDictionaryMatch {
    CaptionDictionaryEntry entry;
    int spanCount = 1; // consecutive words covered
    int distance = 0;  // edit distance of the keys; 0 for an exact match
};

// Each segment unchanged, or rebuilt from its corrected words; same order and count.
std::vector<GeminiCaptionSegment> apply(const QString& dictionary,
                                        std::vector<GeminiCaptionSegment> segments);

// The terms with a key, first occurrence of each key only, trimmed, in order.
QStringList uniqueTerms(const QString& dictionary);

// The pieces between separators, trimmed, empty ones dropped.
QStringList splitTerms(const QString& dictionary);
// Unique terms as entries: longer key first, then by the locale's order of the term,
// then in dictionary order.
std::vector<CaptionDictionaryEntry> parsedEntries(const QString& dictionary);
QString normalizedKey(const QStringList& texts);
// Spreads tokens over [start, end] by key length; every word gets an end.
std::vector<CaptionWordTiming> distributedWords(const QStringList& tokens, double start,
                                                double end);
// Levenshtein distance over user-perceived characters; maxDistance + 1 once a whole row
// exceeds maxDistance.
int levenshteinDistance(const QString& a, const QString& b, int maxDistance);
std::optional<CaptionDictionaryMatch> bestMatch(int index,
                                                const std::vector<CaptionWordTiming>& words,
                                                const std::vector<CaptionDictionaryEntry>& entries,
                                                int maximumSourceSpan);
std::vector<CaptionWordTiming> correctedWords(const std::vector<CaptionWordTiming>& words,
                                              const std::vector<CaptionDictionaryEntry>& entries);

} // namespace frambolt::CaptionDictionaryResolver
