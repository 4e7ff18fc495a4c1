/*
 * Splits a text into tokens and works out, for a timeline time, which word is active, how opaque
 * each word is and what the matching cache keys look like. The word-by-word queries go through
 * resolvedWordAnimationTimings, which prefers the annotation's stored timings and otherwise
 * spreads the tokens evenly, and then compare those with the local time. The staggered start
 * animation takes a separate path through the transition model. The JSON functions and the caption
 * fitting share the same normalisation, so trimming, end clamping and sorting behave alike
 * wherever timings enter or leave. The only state kept between calls is the token cache.
 */
#include "render/text/text_word_timing.h"

#include "core/json.h"
#include "core/lru_cache.h"
#include "render/annotation_visibility.h"
#include "render/text/text_defaults.h"
#include "render/transitions/transition_models.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace frambolt {

namespace {

// Seconds of slack in time comparisons, so that a time a rounding error short of a start still
// counts as reached: with a start of 0.3, a local time of 0.29995 passes.
constexpr double kTimeEpsilon = 0.0001;

LruCache<QString, TextWordTokens>& wordTokenCache()
{
    // A function-local static is built on first use, and the language makes that initialisation
    // safe across threads.
    static LruCache<QString, TextWordTokens> cache(8192);
    return cache;
}

const QRegularExpression& wordTokenExpression()
{
    static const QRegularExpression expression(QStringLiteral("\\S+"));
    return expression;
}

// Zero stands in when either time is missing, so words that start at 0 then count as started and
// later ones do not.
double localTime(const ZelAnnotation& annotation, std::optional<double> timelineTime)
{
    if (!timelineTime || !annotation.startTime)
        return 0;
    return *timelineTime - *annotation.startTime;
}

// The format must consume exactly one double. The rounding sets how fine the cache keys are: with
// "%.3f", times that round to the same millisecond give the same key.
QString formatted(const char* format, double value)
{
    return QString::asprintf(format, value);
}

bool usesStaggeredStart(const ZelAnnotation& annotation)
{
    return annotationUsesStaggeredTextStartAnimation(annotation);
}

} // namespace

TextWordTokens wordTokens(const QString& text)
{
    // Lookup and insertion are separate steps, so two threads may both tokenise a new text; their
    // results are equal, and either may stay in the cache.
    if (auto cached = wordTokenCache().object(text))
        return *cached;
    auto tokens = std::make_shared<std::vector<TextWordToken>>();
    auto matches = wordTokenExpression().globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (match.capturedLength() > 0)
            tokens->push_back({match.captured(),
                               {static_cast<int>(match.capturedStart()),
                                static_cast<int>(match.capturedLength())}});
    }
    // The vector becomes const here because callers and the cache share this one object.
    TextWordTokens result = std::move(tokens);
    wordTokenCache().setObject(text, result);
    return result;
}

std::vector<TextRange> textStartAnimationCharacterRanges(TextStartAnimationMode mode,
                                                         const QString& text)
{
    std::vector<TextRange> ranges;
    switch (mode) {
    case TextStartAnimationMode::all: break;
    case TextStartAnimationMode::wordByWord:
        for (const TextWordToken& token : *wordTokens(text))
            ranges.push_back(token.range);
        break;
    case TextStartAnimationMode::letterByLetter: {
        // Walking grapheme boundaries keeps surrogate pairs and combining marks in one unit, so a
        // range never cuts through a character. White-space clusters are stepped over: "a b" gives
        // {0,1} and {2,1}.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        int start = 0;
        while (start < text.size()) {
            const int next = static_cast<int>(finder.toNextBoundary());
            // The finder returns -1 when there is no further boundary; the rest of the text then
            // forms the last cluster.
            const int end = next < 0 ? static_cast<int>(text.size()) : next;
            const QStringView cluster = QStringView(text).mid(start, end - start);
            const bool visible =
                std::any_of(cluster.begin(), cluster.end(), [](QChar c) { return !c.isSpace(); });
            if (visible)
                ranges.push_back({start, end - start});
            // Stops the loop if the boundary did not advance, which would otherwise repeat for
            // ever.
            if (end <= start)
                break;
            start = end;
        }
        break;
    }
    }
    return ranges;
}

bool isWordByWordMode(const ZelAnnotation& annotation)
{
    return enumFromRawValue<ZoomAnimationTiming>(annotation.animationTimingRawValue)
               .value_or(ZoomAnimationTiming::easeInOut) == ZoomAnimationTiming::wordByWord;
}

// Gives each token an equal share of the annotation's duration, which is raised to the fade
// duration if shorter or unset. Four words over a total of 2 s get 0–0.5, 0.5–1, 1–1.5 and 1.5–2.
std::vector<CaptionWordTiming> fallbackWordAnimationTimings(const ZelAnnotation& annotation,
                                                            const QString& text)
{
    const auto tokens = wordTokens(text);
    const auto n = tokens->size();
    std::vector<CaptionWordTiming> timings;
    if (n == 0)
        return timings;
    const double fade = TransitionDefaults::wordByWordFadeDuration;
    const double total = std::max(fade, annotation.duration.value_or(fade));
    const double step = total / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The last end is the total itself rather than a product, so rounding cannot leave it
        // short of the duration.
        const double end = i + 1 == n ? total : step * static_cast<double>(i + 1);
        timings.push_back({(*tokens)[i].word, step * static_cast<double>(i), end});
    }
    return timings;
}

std::vector<CaptionWordTiming>
normalizedWordAnimationTimings(const std::vector<CaptionWordTiming>& timings)
{
    std::vector<CaptionWordTiming> kept;
    for (const CaptionWordTiming& timing : timings) {
        const QString word = timing.word.trimmed();
        if (word.isEmpty())
            continue;
        CaptionWordTiming cleaned{word, timing.startSeconds, timing.endSeconds};
        // An end before its start is lifted to the start, so 1.2 to 1.0 becomes a zero-length word
        // at 1.2. A missing end stays missing and is filled in by the readers.
        if (cleaned.endSeconds)
            cleaned.endSeconds = std::max(cleaned.startSeconds, *cleaned.endSeconds);
        kept.push_back(cleaned);
    }
    // Starts within the tolerance count as equal and keep their input order.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return a.startSeconds < b.startSeconds - kTimeEpsilon;
    });
    return kept;
}

// Stored timings win whatever the animation mode is. A list that normalises to nothing counts as
// absent, and the even spread applies only in word-by-word mode; otherwise the result is empty.
std::vector<CaptionWordTiming> resolvedWordAnimationTimings(const ZelAnnotation& annotation,
                                                            const QString& text)
{
    if (annotation.wordAnimationTimings) {
        auto normalized = normalizedWordAnimationTimings(*annotation.wordAnimationTimings);
        if (!normalized.empty())
            return normalized;
    }
    if (isWordByWordMode(annotation))
        return fallbackWordAnimationTimings(annotation, text);
    return {};
}

std::optional<int> activeWordTokenIndex(const ZelAnnotation& annotation, const QString& text,
                                        std::optional<double> timelineTime)
{
    if (!timelineTime || !isWordByWordMode(annotation))
        return std::nullopt;
    const auto timings = resolvedWordAnimationTimings(annotation, text);
    if (timings.empty())
        return std::nullopt;
    const double c = localTime(annotation, timelineTime);
    const double e = c + kTimeEpsilon;
    if (timings.front().startSeconds > e)
        return std::nullopt;
    // Closes a last word that has no end of its own: it lasts until the annotation's duration, but
    // never ends before it starts.
    const double finalEnd =
        std::max({timings.back().startSeconds, timings.back().endSeconds.value_or(0),
                  annotation.duration.value_or(0)});
    for (std::size_t i = 0; i < timings.size(); ++i) {
        const double start = timings[i].startSeconds;
        if (e < start)
            return std::nullopt;
        // A word without an end lasts until the next word starts.
        const double end = timings[i].endSeconds.value_or(
            i + 1 < timings.size() ? timings[i + 1].startSeconds : finalEnd);
        // The end test uses the plain time without the tolerance, so a word keeps the highlight
        // right up to its end even when the next start is already within the slack.
        if (c < std::max(start, end))
            return static_cast<int>(i);
    }
    return static_cast<int>(timings.size()) - 1;
}

// Unlike activeWordTokenIndex, a missing timeline time does not give none here; it reads as local
// time 0.
std::optional<std::vector<double>> wordOpacityValues(const ZelAnnotation& annotation,
                                                     const QString& text,
                                                     std::optional<double> timelineTime)
{
    if (!isWordByWordMode(annotation))
        return std::nullopt;
    const auto timings = resolvedWordAnimationTimings(annotation, text);
    if (timings.empty())
        return std::nullopt;
    const double e = localTime(annotation, timelineTime) + kTimeEpsilon;
    std::vector<double> opacities;
    for (const CaptionWordTiming& timing : timings)
        opacities.push_back(e >= timing.startSeconds ? 1.0
                                                     : TransitionDefaults::wordByWordBaseOpacity);
    return opacities;
}

// True while not even the first word has started, which is when wordOpacityValues gives every word
// the base opacity.
bool shouldPromoteMinimumVisibleCharacter(const ZelAnnotation& annotation, const QString& text,
                                          std::optional<double> timelineTime)
{
    if (!isWordByWordMode(annotation))
        return false;
    const auto timings = resolvedWordAnimationTimings(annotation, text);
    if (timings.empty())
        return false;
    return localTime(annotation, timelineTime) + kTimeEpsilon < timings.front().startSeconds;
}

// Two words at 0–0.5 and 0.5–1, seen at local time 0.2, give
// "word-animation:0.000:0.500,0.500:1.000#1.00,0.70". The part after # is empty when stored
// timings exist but the mode is not word-by-word. The words themselves are not in the key, so
// different texts with equal timings share it.
QString wordAnimationCacheStateKey(const ZelAnnotation& annotation, const QString& text,
                                   std::optional<double> timelineTime)
{
    const auto timings = resolvedWordAnimationTimings(annotation, text);
    if (timings.empty())
        return QStringLiteral("word-animation:none");
    QStringList spans;
    for (const CaptionWordTiming& timing : timings)
        spans.append(formatted("%.3f", timing.startSeconds) + QLatin1Char(':') +
                     formatted("%.3f", timing.endSeconds.value_or(timing.startSeconds)));
    QStringList opacities;
    if (const auto values = wordOpacityValues(annotation, text, timelineTime))
        for (double value : *values)
            opacities.append(formatted("%.2f", value));
    return QStringLiteral("word-animation:") + spans.join(QLatin1Char(',')) + QLatin1Char('#') +
           opacities.join(QLatin1Char(','));
}

QString textStartAnimationCacheStateKey(const ZelAnnotation& annotation, const QString& text,
                                        std::optional<double> timelineTime, double timelineDuration)
{
    // Without a staggered start the key does not depend on time, so one constant serves every
    // frame. With one, the timeline time is part of the key and it changes from millisecond to
    // millisecond.
    if (!usesStaggeredStart(annotation))
        return QStringLiteral("text-start:all");
    const auto model = resolvedAnnotationTransitionModel(annotation, timelineDuration);
    const TextStartAnimationMode mode = resolvedTextStartAnimationMode(annotation);
    const auto& s = model.startState;
    const QStringList parts{
        QStringLiteral("text-start"),
        rawValue(mode),
        formatted("%.3f", resolvedTextStartAnimationDelay(annotation)),
        timelineTime ? formatted("%.3f", *timelineTime) : QStringLiteral("nil"),
        formatted("%.3f", model.transitionInStart),
        formatted("%.3f", model.transitionOutStart),
        formatted("%.3f", model.animationDuration),
        rawValue(model.animationTiming),
        formatted("%.3f", s.opacity),
        formatted("%.3f", s.horizontalOffset),
        formatted("%.3f", s.verticalOffset),
        formatted("%.3f", s.blurRadius),
        formatted("%.3f", s.scale),
        QString::number(textStartAnimationCharacterRanges(mode, text).size()),
    };
    return parts.join(QLatin1Char(':'));
}

// Adds up the larger offset, the blur reach, half the growth of the longer side and a fixed margin
// of 2. Offsets 0 and 20, blur 4, scale 1.5 and a 200 × 50 box give 20 + 10 + 50 + 2 = 82. A start
// scale between -1 and 1 adds nothing.
double textStartAnimationCanvasInset(const ZelAnnotation& annotation, const QSizeF& boxSize)
{
    if (!usesStaggeredStart(annotation))
        return 0;
    const TransitionVisualState start = resolvedAnnotationTransitionStartState(annotation);
    return std::ceil(std::max(std::abs(start.horizontalOffset), std::abs(start.verticalOffset)) +
                     2.5 * start.blurRadius +
                     std::max(boxSize.width(), boxSize.height()) *
                         std::max(std::abs(start.scale) - 1, 0.0) * 0.5 +
                     2);
}

QString encodedWordAnimationJSONString(const std::vector<CaptionWordTiming>& timings)
{
    const auto bytes = encodeJsonRecord(normalizedWordAnimationTimings(timings));
    // The fallback is the same text that parsedWordTimingJSONDraft reads as no timings.
    if (!bytes)
        return QStringLiteral("[]");
    return QString::fromUtf8(*bytes);
}

std::expected<std::optional<std::vector<CaptionWordTiming>>, QString>
parsedWordTimingJSONDraft(const QString& draft)
{
    const QString trimmed = draft.trimmed();
    if (trimmed.isEmpty() || trimmed == QStringLiteral("[]"))
        return std::optional<std::vector<CaptionWordTiming>>();
    const QByteArray bytes = trimmed.toUtf8();
    if (QString::fromUtf8(bytes) != trimmed) // lone surrogates have no UTF-8 form
        return std::unexpected(QStringLiteral("Word timing JSON could not be read."));
    auto decoded = decodeJsonRecord<std::vector<CaptionWordTiming>>(bytes);
    if (!decoded)
        return std::unexpected(QStringLiteral("Invalid word timing JSON."));
    // A draft whose words are all blank yields an empty list here, not none;
    // resolvedWordAnimationTimings treats both alike.
    return std::optional(normalizedWordAnimationTimings(*decoded));
}

std::vector<ZelAnnotation>
normalizedGeneratedCaptionAnnotations(const std::vector<ZelAnnotation>& annotations,
                                      double clipStartTime, double clipDuration)
{
    constexpr double kMinimumDuration = 0.05;
    const double s = clipStartTime;
    // A clip shorter than the minimum is widened to 0.05 s. For a clip at 10 lasting 5 s, e is 15
    // and the latest possible start is 14.95.
    const double e = s + std::max(clipDuration, kMinimumDuration);
    const double latest = std::max(s, e - kMinimumDuration);
    auto clampedStart = [&](const ZelAnnotation& a) {
        return std::min(latest, std::max(a.startTime.value_or(s), s));
    };

    std::vector<ZelAnnotation> sorted = annotations;
    // Captions without a start time sort as if they began with the clip.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
        return a.startTime.value_or(s) < b.startTime.value_or(s) - kTimeEpsilon;
    });

    std::vector<ZelAnnotation> result;
    double cursor = s;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // The cursor is the end of the last caption kept. Once it passes the latest start, no
        // later caption can have the minimum length, so the rest are dropped.
        if (cursor > latest + kTimeEpsilon)
            break;
        ZelAnnotation annotation = sorted[i];
        const double a = clampedStart(annotation);
        const double start = std::min(latest, std::max(cursor, a));
        // The wanted end counts from the caption's own clamped start, not from the pushed one, so
        // a caption delayed by its predecessor becomes shorter instead of running late.
        const double wanted = std::min(
            e, a + std::max(annotation.duration.value_or(kMinimumDuration), kMinimumDuration));
        const double next = i + 1 < sorted.size() ? clampedStart(sorted[i + 1]) : e;
        // The next caption's start cuts this one off, but the minimum length comes first. Two
        // captions at 1 lasting 1 s each, in a clip from 0 to 10, become 1–1.05 and 1.05–2.
        const double end = std::min(
            e, std::max(start + kMinimumDuration, std::min({std::max(next, start), e, wanted})));
        const double duration = end - start;
        // The limit lies just under the minimum so that rounding in the subtraction does not drop
        // a 0.05 s caption. It also ensures a positive upper bound for the clamp below.
        if (duration < 0.0499)
            continue;
        annotation.startTime = start;
        annotation.duration = duration;
        if (annotation.wordAnimationTimings) {
            std::vector<CaptionWordTiming> rebased;
            for (const CaptionWordTiming& timing : *annotation.wordAnimationTimings) {
                // Word times count from the clamped start and must be re-expressed from the final
                // one. With a = 1 and start = 1.05, a word at 0.5–0.9 moves to 0.45–0.85, and one
                // at 0 is held at 0. Words that would begin after the caption's end are left out.
                const double absoluteStart = a + std::max(timing.startSeconds, 0.0);
                if (absoluteStart >= end + kTimeEpsilon)
                    continue;
                CaptionWordTiming moved = timing;
                moved.startSeconds = std::clamp(absoluteStart - start, 0.0, duration);
                if (timing.endSeconds)
                    moved.endSeconds = std::min(
                        duration,
                        std::max(moved.startSeconds,
                                 a + std::max({*timing.endSeconds, timing.startSeconds, 0.0}) -
                                     start));
                rebased.push_back(moved);
            }
            rebased = normalizedWordAnimationTimings(rebased);
            if (!rebased.empty()) {
                annotation.wordAnimationTimings = rebased;
                annotation.animationTimingRawValue = rawValue(ZoomAnimationTiming::wordByWord);
            } else {
                // The mode is cleared along with the timings; if it stayed word-by-word,
                // resolvedWordAnimationTimings would invent an even spread. Captions that came
                // without a timing list keep their mode.
                annotation.wordAnimationTimings.reset();
                annotation.animationTimingRawValue.reset();
            }
        }
        result.push_back(std::move(annotation));
        cursor = end;
    }
    return result;
}

} // namespace frambolt
