#pragma once

// Word tokens of a text and the word-by-word timing of captions: which word is spoken at a
// timeline time, how opaque each word is, which character ranges a staggered start
// animation reveals one after another, the state strings that tell rendered frames apart,
// the word-timing JSON of the inspector, and the fitting of generated captions into a clip.
//
// Ranges are UTF-16 positions of the text (QString indices). Word timings are seconds from
// the annotation's start; the local time of a timeline time t is t − startTime (0 without a
// start time).
//
// Thread contract: pure functions, callable from any thread; the word-token cache is
// mutex-guarded.

#include "project/zel_annotation.h"
#include "render/editor_options.h"

#include <QSizeF>
#include <QString>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

struct TextRange {
    int location = 0;
    int length = 0;
    int end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// A run of non-white-space characters (punctuation attached to a word belongs to it).
struct TextWordToken {
    QString word;
    TextRange range;
    bool operator==(const TextWordToken&) const = default;
};

using TextWordTokens = std::shared_ptr<const std::vector<TextWordToken>>;

// Cached per distinct text (8192 texts).
TextWordTokens wordTokens(const QString& text);

// No ranges for `all`; the user-perceived characters that are not all white space for
// `letterByLetter`; the word tokens for `wordByWord`.
std::vector<TextRange> textStartAnimationCharacterRanges(TextStartAnimationMode mode,
                                                         const QString& text);

// The annotation's animation timing is wordByWord (unset or unknown timings read as
// easeInOut).
bool isWordByWordMode(const ZelAnnotation& annotation);

std::vector<CaptionWordTiming> fallbackWordAnimationTimings(const ZelAnnotation& annotation,
                                                            const QString& text);
// Words trimmed (empty ones dropped), ends not before their starts, sorted by start (starts
// within 0.0001 s keep their order).
std::vector<CaptionWordTiming>
normalizedWordAnimationTimings(const std::vector<CaptionWordTiming>& timings);
std::vector<CaptionWordTiming> resolvedWordAnimationTimings(const ZelAnnotation& annotation,
                                                            const QString& text);

// Index of the spoken word, an index into the timings (callers ignore one past the tokens).
std::optional<int> activeWordTokenIndex(const ZelAnnotation& annotation, const QString& text,
                                        std::optional<double> timelineTime);
// One opacity per timing: 1 once the word has started, else 0.7.
std::optional<std::vector<double>> wordOpacityValues(const ZelAnnotation& annotation,
                                                     const QString& text,
                                                     std::optional<double> timelineTime);
bool shouldPromoteMinimumVisibleCharacter(const ZelAnnotation& annotation, const QString& text,
                                          std::optional<double> timelineTime);

QString wordAnimationCacheStateKey(const ZelAnnotation& annotation, const QString& text,
                                   std::optional<double> timelineTime);
QString textStartAnimationCacheStateKey(const ZelAnnotation& annotation, const QString& text,
                                        std::optional<double> timelineTime,
                                        double timelineDuration);
// Extra room around the box so that units moving, growing or blurring in stay inside.
double textStartAnimationCanvasInset(const ZelAnnotation& annotation, const QSizeF& boxSize);

// Pretty-printed JSON with sorted keys of the normalised timings; "[]" when encoding fails.
QString encodedWordAnimationJSONString(const std::vector<CaptionWordTiming>& timings);

// The inspector's word-timing draft read back: none for a blank draft or "[]" (clear the
// timings), else the normalised list. Errors are the messages shown under the editor.
std::expected<std::optional<std::vector<CaptionWordTiming>>, QString>
parsedWordTimingJSONDraft(const QString& draft);

// Generated captions of one clip made sequential, non-overlapping and inside the clip, with
// their word timings rebased; captions that no longer fit are dropped.
std::vector<ZelAnnotation>
normalizedGeneratedCaptionAnnotations(const std::vector<ZelAnnotation>& annotations,
                                      double clipStartTime, double clipDuration);

} // namespace frambolt
