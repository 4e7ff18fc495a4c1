/*
 * Cuts a time range out of a caption and keeps its word timings and text in step. annotationPiece
 * drives the other two functions: it trims the timings first, then passes the kept indices to
 * trimmedCaptionText. Those indices are positions in the list cleaned by
 * normalizedWordAnimationTimings, so the expected word count must come from the same cleaned list.
 * When the text cannot be matched to the words, the piece keeps its whole text.
 */
#include "editor/model/captions/caption_word_trim.h"

#include "render/text/text_word_timing.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kWordOverlapTolerance = 0.0001;

} // namespace

TrimmedCaptionWordTimingResult
trimmedCaptionWordAnimationTimings(const std::vector<CaptionWordTiming>& timings,
                                   double annotationStartTime, double overlapStart,
                                   double overlapEnd)
{
    const std::vector<CaptionWordTiming> cleaned = normalizedWordAnimationTimings(timings);
    const double b = overlapStart;
    const double c = overlapEnd;
    const double length = std::max(c - b, 0.0);
    TrimmedCaptionWordTimingResult result;
    for (int i = 0; i < int(cleaned.size()); ++i) {
        const CaptionWordTiming& timing = cleaned[i];
        // Word times count from the annotation's start and are made absolute for the comparison. A
        // word without an end is treated as having no length.
        const double s0 = std::max(timing.startSeconds, 0.0);
        const double wordStart = annotationStartTime + s0;
        const double wordEnd =
            timing.endSeconds ? annotationStartTime + std::max(s0, *timing.endSeconds) : wordStart;
        const bool zeroLength = wordEnd - wordStart <= kWordOverlapTolerance;
        // A word without length belongs to one side of a cut: at a cut of 2.0, a word at 2.0 fails
        // the left piece and passes the right. A longer word is kept by both pieces if it overlaps
        // each by more than the tolerance.
        const bool kept =
            zeroLength
                ? b - kWordOverlapTolerance <= wordStart && wordStart < c - kWordOverlapTolerance
                : std::min(c, wordEnd) - std::max(b, wordStart) > kWordOverlapTolerance;
        if (!kept)
            continue;
        CaptionWordTiming rebased = timing;
        // For a caption starting at 10 and a range of 12 to 15, a word at 1.5 to 2.5 lies at 11.5
        // to 12.5 and becomes 0 to 0.5.
        rebased.startSeconds = std::min(length, std::max(wordStart - b, 0.0));
        if (timing.endSeconds)
            rebased.endSeconds = std::max(rebased.startSeconds,
                                          std::min(length, std::min(std::max(wordEnd, b), c) - b));
        result.timings.push_back(rebased);
        result.keptIndices.push_back(i);
    }
    result.timings = normalizedWordAnimationTimings(result.timings);
    return result;
}

std::optional<QString> trimmedCaptionText(const QString& text, const std::vector<int>& keptIndices,
                                          int expectedTokenCount)
{
    if (keptIndices.empty())
        return std::nullopt;
    const TextWordTokens tokens = wordTokens(text);
    // Indices pick tokens by position, so with a different word count they would cut the text at
    // the wrong words.
    if (!tokens || int(tokens->size()) != expectedTokenCount)
        return std::nullopt;
    const int first = keptIndices.front();
    const int last = keptIndices.back();
    if (first < 0 || last < 0 || first >= expectedTokenCount || last >= expectedTokenCount)
        return std::nullopt;
    // Only the outer kept words set the cut, so spacing and punctuation between them survive.
    const int start = (*tokens)[first].range.location;
    const int end = (*tokens)[last].range.end();
    if (start < 0 || start >= end || text.size() < end)
        return std::nullopt;
    const QString part = text.mid(start, end - start).trimmed();
    if (part.isEmpty())
        return std::nullopt;
    return part;
}

std::optional<EditorAnnotation> annotationPiece(const EditorAnnotation& annotation,
                                                double annotationStartTime, double pieceStart,
                                                double pieceEnd)
{
    const double length = pieceEnd - pieceStart;
    // Written as a negated comparison so that a NaN length is rejected as well.
    if (!(length >= kShortestSurvivingSpan))
        return std::nullopt;
    EditorAnnotation piece = annotation;
    piece.startTime = pieceStart;
    piece.duration = std::max(length, kShortestAnnotationSpan);
    if (!annotation.isCaption() || !annotation.wordAnimationTimings ||
        annotation.wordAnimationTimings->empty())
        return piece;
    const auto trimmed = trimmedCaptionWordAnimationTimings(
        *annotation.wordAnimationTimings, annotationStartTime, pieceStart, pieceEnd);
    if (trimmed.timings.empty())
        return std::nullopt;
    piece.wordAnimationTimings = trimmed.timings;
    piece.animationTimingRawValue = kWordByWordTiming;
    if (const auto* text = annotation.geometry.asText()) {
        const int expected =
            int(normalizedWordAnimationTimings(*annotation.wordAnimationTimings).size());
        if (auto shortened = trimmedCaptionText(text->value, trimmed.keptIndices, expected))
            piece.geometry = AnnotationGeometry::text(text->point, *shortened);
    }
    return piece;
}

} // namespace frambolt
