#pragma once

// The transcription function's success reply (an OpenAI-style verbose transcription) and the
// rules that turn it into word-timed caption segments: pick the timing source, give every
// segment clean word timings, correct words against the caption dictionary, split to the
// words-per-caption limit and close short silences. Pure; any thread.

#include "cloud/captions/caption_segment.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <vector>

namespace frambolt {

struct OpenAITranscriptionWord {
    QString word;
    double start = 0;
    double end = 0;
    bool operator==(const OpenAITranscriptionWord&) const = default;
};

struct OpenAITranscriptionSegment {
    double start = 0;
    double end = 0;
    QString text;
    std::optional<std::vector<OpenAITranscriptionWord>> words;
    bool operator==(const OpenAITranscriptionSegment&) const = default;
};

struct OpenAITranscriptionResponse {
    std::optional<QString> language;
    std::optional<QString> text;
    std::optional<std::vector<OpenAITranscriptionSegment>> segments;
    std::optional<std::vector<OpenAITranscriptionWord>> words;
};

// Strict reading: a listed key of the wrong type fails, null is absent for optional keys and
// a failure for required ones, unknown keys are ignored. The error names the bad key.
std::expected<OpenAITranscriptionResponse, QString>
decodeTranscriptionResponse(const nlohmann::json& body);

namespace TranscriptSegmenter {

// Gaps between consecutive captions up to this length are closed, in seconds.
inline constexpr double maxContiguousCaptionGapSeconds = 0.25;

std::vector<GeminiCaptionSegment> segmentedTranscript(const OpenAITranscriptionResponse& reply,
                                                      const QString& captionDictionary,
                                                      int maxWordsPerCaptionSegment);

std::vector<CaptionWordTiming>
normalizedCaptionWords(const std::optional<std::vector<OpenAITranscriptionWord>>& explicitWords,
                       const QString& fallbackText, double start, double end);
std::vector<GeminiCaptionSegment>
captionSegments(std::vector<OpenAITranscriptionSegment> segments,
                const std::vector<OpenAITranscriptionWord>& sortedTopLevelWords);
std::vector<GeminiCaptionSegment> splitCaptionSegments(const std::vector<GeminiCaptionSegment>& s,
                                                       int maxWords);
std::vector<GeminiCaptionSegment> closeShortCaptionGaps(std::vector<GeminiCaptionSegment> s,
                                                        double maxGap);

// The start order of every sort here, made strict: start, then end, then input position,
// after which items whose starts lie within 0.0001 s are ordered by `tieEnd` (when given)
// and input position, never moving an item past one that starts more than 0.0001 s away.
// Returns the permutation (indices into the input).
std::vector<std::size_t> startOrder(const std::vector<double>& starts,
                                    const std::vector<double>* tieEnds);

} // namespace TranscriptSegmenter

} // namespace frambolt
