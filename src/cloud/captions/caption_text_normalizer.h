#pragma once

// Reconciles the two views a transcription gives of the same speech: word timings whose
// texts are often bare, and a segment text with casing and punctuation. Only word texts
// ever change; times, count and order stay. Stateless; any thread.

#include "project/zel_records.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace frambolt::CaptionTextNormalizer {

// Pieces of a text between runs of white space (line breaks included), empty ones dropped.
QStringList whitespacePieces(const QString& text);

// The text lower-cased with only its letters, marks and digits left: 'Hello,' -> 'hello'.
QString matchKey(const QString& text);

// How many code points are neither letters, marks, digits nor white space: 'Wait?!' -> 2.
int punctuationScore(const QString& text);

// White-space pieces, a punctuation-only piece joined to the token before it:
// 'Hello , world !' -> 'Hello,' 'world!'.
QStringList textTokens(const QString& text);

// The caption text of the words: the fallback's tokens when they correspond one to one by
// key (keeping its casing and punctuation), else the words joined with single spaces.
QString resolvedText(const std::vector<CaptionWordTiming>& words, const QString& fallbackText);

// Copies punctuation and casing from the fallback's tokens onto matching words; by position
// when the counts agree, else by a forward scan of at most five tokens per word.
std::vector<CaptionWordTiming> applyingFallbackPunctuation(std::vector<CaptionWordTiming> words,
                                                           const QString& fallbackText);

// Whether `token` may replace `word`: same non-empty key, different text, and at least as
// much punctuation (so punctuation is never removed).
bool shouldApplyFallbackToken(const QString& token, const QString& word);

} // namespace frambolt::CaptionTextNormalizer
