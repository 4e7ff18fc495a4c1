/*
 * Builds the caption layers of one clip from timed speech segments. Each segment's times are
 * divided by the playback rate and clamped into the clip, and its words are rebased to the
 * caption's start before a helper fills in the annotation. The whole list then passes through a
 * tidying step in serialized form, and the common bottom anchor is worked out last because it is
 * measured on the tidied captions. Nothing is kept between calls, but each run gives the captions
 * new ids.
 */
#include "editor/captions/transcript_captions.h"

#include "render/text/text_defaults.h"
#include "render/text/text_word_timing.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// In timeline seconds: anything shorter is dropped, and a clamped start leaves this much room
// before the clip's end.
constexpr double kShortestKeptCaption = 0.05;

// NaN and infinity become 0, so a bad time cannot spread through the clamping below.
double nonNegative(double value)
{
    return std::isfinite(value) ? std::max(value, 0.0) : 0.0;
}

EditorAnnotation captionAnnotation(const GeminiCaptionSegment& segment, const QUuid& sourceClipID,
                                   double start, double duration,
                                   std::vector<CaptionWordTiming> words,
                                   const CaptionStyleSettings& style)
{
    EditorAnnotation a;
    a.id = QUuid::createUuid();
    a.tool = EditorTool::text;
    a.roleRawValue = QStringLiteral("caption");
    a.sourceClipID = sourceClipID;
    a.geometry = AnnotationGeometry::text(
        ZelPoint{0.5, 0.88 + kDefaultCaptionVerticalOffsetPoints / 1080.0}, segment.text);
    // Written first, so the values assigned below win over any the style sets for the same fields.
    writeCaptionStyleFields(a, style);
    // Generated captions start without content offsets.
    a.textContentOffsetX = std::nullopt;
    a.textContentOffsetY = std::nullopt;
    const QString centre = QStringLiteral("center");
    a.textAlignmentRawValue = centre;
    a.textContainerHorizontalAlignmentRawValue = centre;
    a.textContainerVerticalAlignmentRawValue = centre;
    a.textBoxWidthNormalized =
        style.fitsText ? std::nullopt
                       : std::optional(TextAnnotationDefaults::captionFixedWidthNormalized);
    a.textBottomMargin = style.bottomMargin;
    a.textBottomMarginAnchorRawValue = style.bottomMarginAnchor == TextBottomMarginAnchor::canvas
                                           ? QStringLiteral("canvas")
                                           : QStringLiteral("layer");
    a.startTime = start;
    a.duration = duration;
    a.transitionInStartNormalized = 0;
    a.transitionOutStartNormalized = 1;
    // Tested before the words are moved away on the next line. A segment without timed words gets
    // no word-by-word timing here.
    if (!words.empty())
        a.animationTimingRawValue = QStringLiteral("wordByWord");
    a.wordAnimationTimings = std::move(words);
    return a;
}

} // namespace

std::vector<EditorAnnotation>
captionAnnotationsFromTranscript(const std::vector<GeminiCaptionSegment>& segments,
                                 const TranscriptCaptionInputs& inputs)
{
    const TimelineClip& clip = inputs.sourceClip;
    const double clipDuration = nonNegative(clip.duration);
    // A zero, negative or non-finite rate becomes 0.0001, so the divisions below never divide by
    // zero.
    const double rate =
        std::isfinite(inputs.playbackRate) ? std::max(inputs.playbackRate, 0.0001) : 0.0001;
    // One second for ordinary clips, the clip's own length for shorter ones: a 0.4 s clip gives
    // 0.4.
    const double minimum =
        std::min(std::max(clipDuration, kShortestKeptCaption), kMinimumGeneratedCaptionDuration);

    std::vector<EditorAnnotation> captions;
    for (const GeminiCaptionSegment& segment : segments) {
        // In a 10 s clip at rate 2, speech from 8 to 9 s starts at 4 and ends at 4.5. A start past
        // the clip's end is pulled back to 9.95.
        const double s = std::min(nonNegative(segment.startSeconds) / rate,
                                  std::max(clipDuration - kShortestKeptCaption, 0.0));
        const double e =
            std::min(std::max(nonNegative(segment.endSeconds) / rate, s), clipDuration);
        // The room left in the clip wins over the minimum: the 0.5 s caption at 4 grows to 1 s,
        // but one starting at 9.5 stays at 0.5 s.
        const double d = std::min(std::max(e - s, minimum), std::max(clipDuration - s, 0.0));
        if (d < kShortestKeptCaption)
            continue;
        std::vector<CaptionWordTiming> words;
        for (const CaptionWordTiming& word :
             segment.words.value_or(std::vector<CaptionWordTiming>{})) {
            CaptionWordTiming timed = word;
            // Relative to the caption's start: at rate 2, a word at 8.4 s in a caption starting at
            // 4 begins at 0.2. Words before the caption begin at 0, an end never precedes its
            // start, and a missing end stays missing.
            timed.startSeconds = std::max(nonNegative(word.startSeconds) / rate - s, 0.0);
            if (word.endSeconds)
                timed.endSeconds =
                    std::max(timed.startSeconds, nonNegative(*word.endSeconds) / rate - s);
            words.push_back(std::move(timed));
        }
        captions.push_back(captionAnnotation(segment, clip.id, clip.startTime + s, d,
                                             normalizedWordAnimationTimings(words), inputs.style));
    }

    // Sequential, inside the clip, word timings rebased.
    std::vector<EditorAnnotation> tidied;
    // Records that cannot be read back are left out, so fewer captions may come out than went in.
    for (const ZelAnnotation& record : normalizedGeneratedCaptionAnnotations(
             serializeAnnotations(captions), clip.startTime, clip.duration))
        if (auto annotation = deserializeAnnotation(record))
            tidied.push_back(std::move(*annotation));

    if (inputs.style.bottomMarginAnchor == TextBottomMarginAnchor::canvas) {
        if (const auto anchor = sharedCaptionBottomAnchorNormalized(tidied, inputs.layout))
            for (EditorAnnotation& caption : tidied)
                caption.textBottomAnchorNormalized = anchor;
    }
    return tidied;
}

} // namespace frambolt
