#pragma once

// Word-level operations on captions that lose part of their span: the word timings kept in
// a time range (rebased to its start), the caption text shortened to the kept words, and one
// piece of an annotation cut out of its span with its caption words limited to that piece.
// Splits, trims and the re-timing after source trims all cut annotations through these.
//
// Thread contract: pure functions of their arguments.

#include "editor/model/canvas/editor_annotation.h"
#include "project/zel_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

inline constexpr double kShortestAnnotationSpan = 0.05;
// A cut piece at least this long survives (and is stored 0.05 s long).
inline constexpr double kShortestSurvivingSpan = kShortestAnnotationSpan - 0.0001;
inline const QString kWordByWordTiming = QStringLiteral("wordByWord");

struct TrimmedCaptionWordTimingResult {
    std::vector<CaptionWordTiming> timings; // seconds from overlapStart, cleaned
    std::vector<int> keptIndices;           // positions in the cleaned input, ascending
};

// The words of a caption starting at `annotationStartTime` that lie in overlapStart …
// overlapEnd (a zero-length word by its start), rebased to overlapStart.
TrimmedCaptionWordTimingResult
trimmedCaptionWordAnimationTimings(const std::vector<CaptionWordTiming>& timings,
                                   double annotationStartTime, double overlapStart,
                                   double overlapEnd);

// The text from the first to the last kept word token, trimmed; nothing when the text does
// not have exactly `expectedTokenCount` words or nothing remains.
std::optional<QString> trimmedCaptionText(const QString& text, const std::vector<int>& keptIndices,
                                          int expectedTokenCount);

// A copy of `annotation` covering pieceStart … pieceEnd (at least 0.05 s long). A caption
// with word timings keeps only the words spoken in the piece, counted from
// `annotationStartTime`, switches to word-by-word timing and shortens its text when the
// text's words match its timings. Nothing when the piece is shorter than 0.0499 s or a
// timed caption keeps no word.
std::optional<EditorAnnotation> annotationPiece(const EditorAnnotation& annotation,
                                                double annotationStartTime, double pieceStart,
                                                double pieceEnd);

} // namespace frambolt
