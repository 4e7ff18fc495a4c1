/*
 * Decodes a verbose transcription reply from JSON and turns it into caption segments with timed
 * words. The small readers throw at the first bad value, and decodeTranscriptionResponse catches
 * that and returns an error string. segmentedTranscript then picks a timing source: top-level
 * words divided among segments, top-level words alone, or segments alone. The result passes
 * through the dictionary, the word limit and the gap closing, in that order.
 * normalizedCaptionWords is the step these paths share: it clamps given words into a span, or
 * spreads plain text over it when there are none.
 */
#include "cloud/ai/transcription_reply.h"

#include "cloud/captions/caption_dictionary_resolver.h"
#include "cloud/captions/caption_text_normalizer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace frambolt {

namespace {

// Seconds. Starts no further apart than this can tie in startOrder, and closeShortCaptionGaps
// leaves a gap this small as it is.
constexpr double startTolerance = 0.0001;
// Seconds. Ends are lifted to at least start plus this before words are placed, so a segment whose
// end equals or precedes its start still has a span.
constexpr double shortestSegment = 0.05;
// Seconds of slack on both sides of a segment when words are matched to it by their midpoint.
constexpr double midpointTolerance = 0.04;
constexpr double shortestSpreadWord = 0.01;

// Unwinds the nested readers from any depth; decodeTranscriptionResponse catches it, so it does
// not leave this file.
struct DecodeFailure {
    QString message;
};

// A missing key and a JSON null are treated alike. The returned pointer refers into `object`, so
// it is valid only while that JSON lives unchanged.
const nlohmann::json* member(const nlohmann::json& object, const char* key, bool required)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        if (required)
            throw DecodeFailure{QStringLiteral("missing key \"%1\"").arg(QLatin1String(key))};
        return nullptr;
    }
    return &*it;
}

double numberAt(const nlohmann::json& object, const char* key)
{
    const nlohmann::json* value = member(object, key, true);
    if (!value->is_number())
        throw DecodeFailure{QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key))};
    return value->get<double>();
}

// With `required` set the result always holds a value, because member() throws otherwise; readWord
// and readSegment dereference it on that ground.
std::optional<QString> textAt(const nlohmann::json& object, const char* key, bool required)
{
    const nlohmann::json* value = member(object, key, required);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw DecodeFailure{QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key))};
    return QString::fromStdString(value->get<std::string>());
}

// find() on a JSON value that is not an object just reports "not found". Without this check a body
// of [] would decode as a reply with its four optional keys absent instead of failing.
const nlohmann::json& objectOf(const nlohmann::json& value)
{
    if (!value.is_object())
        throw DecodeFailure{QStringLiteral("expected an object")};
    return value;
}

// An absent key gives nullopt and an empty array gives an empty vector. One bad item fails the
// whole reply, since the exception from `read` passes straight through.
template <class T, class Read>
std::optional<std::vector<T>> arrayAt(const nlohmann::json& object, const char* key, Read read)
{
    const nlohmann::json* value = member(object, key, false);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        throw DecodeFailure{QStringLiteral("\"%1\" is not an array").arg(QLatin1String(key))};
    std::vector<T> items;
    items.reserve(value->size());
    for (const nlohmann::json& item : *value)
        items.push_back(read(objectOf(item)));
    return items;
}

OpenAITranscriptionWord readWord(const nlohmann::json& object)
{
    return {*textAt(object, "word", true), numberAt(object, "start"), numberAt(object, "end")};
}

OpenAITranscriptionSegment readSegment(const nlohmann::json& object)
{
    OpenAITranscriptionSegment segment;
    segment.start = numberAt(object, "start");
    segment.end = numberAt(object, "end");
    segment.text = *textAt(object, "text", true);
    segment.words = arrayAt<OpenAITranscriptionWord>(object, "words", readWord);
    return segment;
}

template <class T>
std::vector<T> permuted(const std::vector<T>& items, const std::vector<std::size_t>& order)
{
    std::vector<T> out;
    out.reserve(items.size());
    for (std::size_t i : order)
        out.push_back(items[i]);
    return out;
}

// Ties on start are ordered by end. captionSegments needs its words in this order because its
// cursor only moves forward.
std::vector<OpenAITranscriptionWord> sortedWords(const std::vector<OpenAITranscriptionWord>& words)
{
    std::vector<double> starts, ends;
    for (const auto& w : words) {
        starts.push_back(w.start);
        ends.push_back(w.end);
    }
    return permuted(words, TranscriptSegmenter::startOrder(starts, &ends));
}

// Word timings as explicit words again, a word without an end ending at its start.
std::vector<OpenAITranscriptionWord> explicitWordsOf(const GeminiCaptionSegment& segment)
{
    std::vector<OpenAITranscriptionWord> words;
    if (segment.words) {
        for (const CaptionWordTiming& w : *segment.words)
            words.push_back({w.word, w.startSeconds, w.endSeconds.value_or(w.startSeconds)});
    }
    return words;
}

double lastEndOf(const std::vector<CaptionWordTiming>& words)
{
    return words.back().endSeconds.value_or(words.back().startSeconds);
}

} // namespace

std::expected<OpenAITranscriptionResponse, QString>
decodeTranscriptionResponse(const nlohmann::json& body)
{
    try {
        const nlohmann::json& object = objectOf(body);
        OpenAITranscriptionResponse reply;
        reply.language = textAt(object, "language", false);
        reply.text = textAt(object, "text", false);
        reply.segments = arrayAt<OpenAITranscriptionSegment>(object, "segments", readSegment);
        reply.words = arrayAt<OpenAITranscriptionWord>(object, "words", readWord);
        return reply;
    } catch (const DecodeFailure& failure) {
        return std::unexpected(failure.message);
    }
}

namespace TranscriptSegmenter {

std::vector<std::size_t> startOrder(const std::vector<double>& starts,
                                    const std::vector<double>* tieEnds)
{
    // Without tieEnds every end reads as 0, so ties fall through to input position.
    const auto endOf = [tieEnds](std::size_t i) { return tieEnds ? (*tieEnds)[i] : 0.0; };
    // The tie rule: end (when ends count), then input position.
    const auto tieBefore = [&](std::size_t a, std::size_t b) {
        if (endOf(a) != endOf(b))
            return endOf(a) < endOf(b);
        return a < b;
    };
    std::vector<std::size_t> order(starts.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // A strict order first, so the sort itself is always well defined.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Compares exactly, without the tolerance, because "within 0.0001" is not transitive: 0
        // ties with 0.00008 and 0.00008 with 0.00016, yet 0 comes before 0.00016. std::sort has
        // undefined behaviour with such a comparison.
        if (starts[a] != starts[b])
            return starts[a] < starts[b];
        return tieBefore(a, b);
    });
    // Then the tolerance, chain by chain (neighbours within 0.0001 s of each other).
    std::size_t first = 0;
    while (first < order.size()) {
        std::size_t last = first;
        while (last + 1 < order.size() &&
               starts[order[last + 1]] - starts[order[last]] <= startTolerance)
            ++last;
        if (last > first) {
            const auto begin = order.begin() + std::ptrdiff_t(first);
            const auto end = order.begin() + std::ptrdiff_t(last) + 1;
            // The chain is sorted by start, so the distance from first to last bounds the distance
            // of every pair in it.
            if (starts[order[last]] - starts[order[first]] <= startTolerance) {
                // Every pair of the chain ties on start.
                std::sort(begin, end, tieBefore);
            } else {
                // A chain longer than the tolerance: neighbours that tie swap by the tie rule
                // until none does. A swap removes one inversion of the tie order and never
                // lets an item pass one that starts more than 0.0001 s away.
                bool swapped = true;
                // Example: starts 0, 0.00008, 0.00016 with ends 3, 2, 1. The first two swap,
                // giving 1, 0, 2; item 2 has the smallest end but stays last, as it now stands
                // next to item 0, which is 0.00016 away.
                while (swapped) {
                    swapped = false;
                    for (std::size_t i = first; i < last; ++i) {
                        const std::size_t a = order[i], b = order[i + 1];
                        if (std::abs(starts[b] - starts[a]) <= startTolerance && tieBefore(b, a)) {
                            std::swap(order[i], order[i + 1]);
                            swapped = true;
                        }
                    }
                }
            }
        }
        first = last + 1;
    }
    return order;
}

// Blank words are dropped. If no explicit word is left, the words come from `fallbackText`, so the
// result is empty only when that text is blank too.
std::vector<CaptionWordTiming>
normalizedCaptionWords(const std::optional<std::vector<OpenAITranscriptionWord>>& explicitWords,
                       const QString& fallbackText, double start, double end)
{
    std::vector<CaptionWordTiming> words;
    if (explicitWords) {
        for (const OpenAITranscriptionWord& w : *explicitWords) {
            const QString text = w.word.trimmed();
            if (text.isEmpty())
                continue;
            // The start is clamped into the span first and the end then into what remains after
            // it, so with start <= end no word ends before it starts or leaves the span.
            const double wordStart = std::min(std::max(w.start, start), end);
            const double wordEnd = std::min(std::max(w.end, wordStart), end);
            words.push_back(CaptionWordTiming{text, wordStart, wordEnd});
        }
    }
    if (!words.empty()) {
        std::vector<double> starts;
        for (const auto& w : words)
            starts.push_back(w.startSeconds);
        // Sorted without ends, so words that clamping moved to the same start keep their incoming
        // order: in a span from 0.5, words starting at 0.2 and 0.4 both begin at 0.5 and stay as
        // they came.
        words = permuted(words, startOrder(starts, nullptr));
        return CaptionTextNormalizer::applyingFallbackPunctuation(std::move(words), fallbackText);
    }

    QStringList pieces;
    for (const QString& piece : CaptionTextNormalizer::whitespacePieces(fallbackText)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces << trimmed;
    }
    if (pieces.isEmpty())
        return {};
    const double spanStart = std::max(start, 0.0);
    const double spanEnd = std::max(end, spanStart + shortestSegment);
    const double length = spanEnd - spanStart;
    std::vector<double> weights;
    double total = 0;
    for (const QString& piece : pieces) {
        // The weight is the number of code points, so a character stored as a surrogate pair
        // counts once. "Hi there" over 0 to 1.4 s has weights 2 and 5: "Hi" gets 0 to 0.4 and
        // "there" 0.4 to 1.4.
        weights.push_back(double(std::max(piece.toUcs4().size(), qsizetype(1))));
        total += weights.back();
    }
    total = std::max(total, 1.0);
    double before = 0;
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const double wordStart = spanStart + length * before / total;
        // The last word takes the span's end directly, so rounding in the division cannot leave it
        // short.
        double wordEnd = spanEnd;
        if (k + 1 < pieces.size()) {
            wordEnd =
                std::min(spanStart + length * (before + weights[std::size_t(k)]) / total, spanEnd);
            wordEnd = std::max(wordEnd, wordStart + shortestSpreadWord);
        }
        words.push_back(CaptionWordTiming{pieces.at(k), wordStart, wordEnd});
        before += weights[std::size_t(k)];
    }
    return words;
}

std::vector<GeminiCaptionSegment>
captionSegments(std::vector<OpenAITranscriptionSegment> segments,
                const std::vector<OpenAITranscriptionWord>& sortedTopLevelWords)
{
    std::vector<double> starts, ends;
    for (const auto& s : segments) {
        starts.push_back(s.start);
        ends.push_back(s.end);
    }
    segments = permuted(segments, startOrder(starts, &ends));

    std::vector<GeminiCaptionSegment> captions;
    // Shared by the whole loop: a word goes to at most one segment, and a word skipped or taken is
    // not looked at again.
    std::size_t cursor = 0;
    const auto midpoint = [&](std::size_t i) {
        return (sortedTopLevelWords[i].start + sortedTopLevelWords[i].end) / 2;
    };
    for (const OpenAITranscriptionSegment& segment : segments) {
        const double s = std::max(segment.start, 0.0);
        const double e = std::max(segment.end, s + shortestSegment);
        // Words whose midpoint lies before this segment's window are passed over and end up in no
        // caption.
        while (cursor < sortedTopLevelWords.size() && midpoint(cursor) < s - midpointTolerance)
            ++cursor;
        std::vector<OpenAITranscriptionWord> taken;
        // A segment from 1.0 to 2.0 takes midpoints up to 2.04. A word from 1.98 to 2.08 has its
        // midpoint at 2.03, so it joins this segment even if the next one starts at 2.0, and its
        // end is clamped to 2.0.
        while (cursor < sortedTopLevelWords.size() && midpoint(cursor) <= e + midpointTolerance)
            taken.push_back(sortedTopLevelWords[cursor++]);
        // A segment that got no top-level words has its text spread over its span; its own `words`
        // list is not consulted here.
        const std::vector<CaptionWordTiming> timings = normalizedCaptionWords(
            taken.empty() ? std::nullopt : std::optional(taken), segment.text, s, e);
        if (timings.empty())
            continue;
        const QString text = CaptionTextNormalizer::resolvedText(timings, segment.text.trimmed());
        if (text.isEmpty())
            continue;
        captions.push_back(GeminiCaptionSegment{timings.front().startSeconds,
                                                std::max(s + shortestSegment, lastEndOf(timings)),
                                                text, timings});
    }
    return captions;
}

std::vector<GeminiCaptionSegment> splitCaptionSegments(const std::vector<GeminiCaptionSegment>& in,
                                                       int maxWords)
{
    // A limit of 0 would keep the chunk loop below from advancing, and a negative one would become
    // a huge unsigned number, so both leave the segments unsplit.
    if (maxWords < 1)
        return in;
    std::vector<GeminiCaptionSegment> out;
    for (const GeminiCaptionSegment& segment : in) {
        const std::vector<CaptionWordTiming> timings = normalizedCaptionWords(
            explicitWordsOf(segment), segment.text, segment.startSeconds, segment.endSeconds);
        if (timings.size() <= std::size_t(maxWords)) {
            const QString trimmed = segment.text.trimmed();
            out.push_back(GeminiCaptionSegment{
                segment.startSeconds, segment.endSeconds,
                timings.empty() ? trimmed : CaptionTextNormalizer::resolvedText(timings, trimmed),
                timings});
            continue;
        }
        // Seven words with a limit of 3 give chunks of 3, 3 and 1.
        for (std::size_t first = 0; first < timings.size(); first += std::size_t(maxWords)) {
            const std::size_t last = std::min(timings.size(), first + std::size_t(maxWords));
            std::vector<CaptionWordTiming> chunk(timings.begin() + std::ptrdiff_t(first),
                                                 timings.begin() + std::ptrdiff_t(last));
            const double start = chunk.front().startSeconds;
            // The cap at the segment's end is applied last and wins over the minimum length, so a
            // chunk close to that end can be shorter than 0.05 s.
            const double end =
                std::min(std::max(lastEndOf(chunk), start + shortestSegment), segment.endSeconds);
            const QString text = CaptionTextNormalizer::resolvedText(chunk, QString());
            out.push_back(GeminiCaptionSegment{start, end, text, std::move(chunk)});
        }
    }
    return out;
}

std::vector<GeminiCaptionSegment> closeShortCaptionGaps(std::vector<GeminiCaptionSegment> segments,
                                                        double maxGap)
{
    // With no neighbour there is no gap to close, and a single segment is returned without being
    // normalized again.
    if (segments.size() < 2)
        return segments;
    std::vector<double> starts, ends;
    for (const auto& s : segments) {
        starts.push_back(s.startSeconds);
        ends.push_back(s.endSeconds);
    }
    segments = permuted(segments, startOrder(starts, &ends));
    for (GeminiCaptionSegment& segment : segments) {
        const double s = std::max(segment.startSeconds, 0.0);
        const std::vector<CaptionWordTiming> timings =
            normalizedCaptionWords(explicitWordsOf(segment), segment.text, s,
                                   std::max(segment.endSeconds, segment.startSeconds + 0.05));
        const double start = timings.empty() ? s : timings.front().startSeconds;
        const double end =
            std::max({segment.endSeconds, timings.empty() ? start : lastEndOf(timings),
                      start + shortestSegment});
        const QString trimmed = segment.text.trimmed();
        segment = GeminiCaptionSegment{
            start, end,
            timings.empty() ? trimmed : CaptionTextNormalizer::resolvedText(timings, trimmed),
            timings};
    }
    // Only the caption's end moves; its word timings stay. With ends at 1.8 and the next start at
    // 2.0 the gap is 0.2, so the end becomes 2.0. Overlapping captions give a negative gap and are
    // left alone.
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        const double gap = segments[i + 1].startSeconds - segments[i].endSeconds;
        if (gap > startTolerance && gap <= maxGap)
            segments[i].endSeconds = segments[i + 1].startSeconds;
    }
    return segments;
}

std::vector<GeminiCaptionSegment> segmentedTranscript(const OpenAITranscriptionResponse& reply,
                                                      const QString& captionDictionary,
                                                      int maxWordsPerCaptionSegment)
{
    // A missing list and an empty one are equal from here on: both mean there are no top-level
    // words.
    const std::vector<OpenAITranscriptionWord> topLevel =
        reply.words ? sortedWords(*reply.words) : std::vector<OpenAITranscriptionWord>{};
    const bool hasSegments = reply.segments && !reply.segments->empty();
    std::vector<GeminiCaptionSegment> segments;
    if (!topLevel.empty() && hasSegments) {
        segments = captionSegments(*reply.segments, topLevel);
    } else if (!topLevel.empty()) {
        // Makes one caption for the whole reply; splitCaptionSegments later cuts it to the word
        // limit.
        const double s = std::max(topLevel.front().start, 0.0);
        const double e = std::max(topLevel.back().end, s + shortestSegment);
        const QString text = reply.text.value_or(QString());
        const std::vector<CaptionWordTiming> timings = normalizedCaptionWords(topLevel, text, s, e);
        if (!timings.empty()) {
            const QString resolved = CaptionTextNormalizer::resolvedText(timings, text.trimmed());
            if (!resolved.isEmpty())
                segments.push_back(GeminiCaptionSegment{s, e, resolved, timings});
        }
    } else if (hasSegments) {
        for (const OpenAITranscriptionSegment& segment : *reply.segments) {
            const double s = std::max(segment.start, 0.0);
            const double e = std::max(segment.end, s + shortestSegment);
            // Here a segment's own words are used if it has them. The caption keeps the segment's
            // bounds, where captionSegments derives them from the words.
            const std::vector<CaptionWordTiming> timings =
                normalizedCaptionWords(segment.words, segment.text, s, e);
            if (timings.empty())
                continue;
            const QString resolved = CaptionTextNormalizer::resolvedText(timings, segment.text);
            if (!resolved.isEmpty())
                segments.push_back(GeminiCaptionSegment{s, e, resolved, timings});
        }
    }
    // Gap closing has to come last, because the split creates new neighbours with silences between
    // them. The dictionary runs before the split and so sees whole segments, not chunks.
    segments = CaptionDictionaryResolver::apply(captionDictionary, std::move(segments));
    segments = splitCaptionSegments(segments, maxWordsPerCaptionSegment);
    return closeShortCaptionGaps(std::move(segments), maxContiguousCaptionGapSeconds);
}

} // namespace TranscriptSegmenter

} // namespace frambolt
