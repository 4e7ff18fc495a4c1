/*
 * Rewrites one caption's text by building a fresh list of the captions its segment holds for the
 * same source. The target is chosen from the selection or the live look; the owner's captions are
 * then collected separately, and the target is found among them again by annotation ID. The
 * finished operation carries that whole list, and further functions turn it into JSON text and the
 * sentences shown to the user. No state is kept between calls, so each result depends on the
 * arguments alone.
 */
#include "editor/model/assistant/direct_caption_replacement.h"

#include "core/json.h"
#include "editor/model/assistant/caption_replacement_text.h"
#include "editor/model/assistant/caption_segments.h"
#include "project/timeline_queries.h"
#include "render/text/text_word_timing.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Lower limit in seconds for a segment's duration and for the span that words are spread over, so
// a missing or zero duration still gives a positive length.
constexpr double kShortestRewrittenCaption = 0.05;
// A duration at or below this counts as none, which sends the playhead test to its start-only
// branch.
constexpr double kRewriteZeroDuration = 0.0001;
// How far outside a caption's span the playhead may be and still count as on it, and how
// near a caption without a usable duration must start.
constexpr double kRewriteSpanSlack = 0.001;
constexpr double kRewriteInstantSlack = 0.05;
// Limits the quoted text in the summary and reply; the operation itself carries the replacement in
// full.
constexpr int kRewriteQuotedLimit = 80;

bool isCaptionAnnotation(const ZelAnnotation& annotation)
{
    return annotation.roleRawValue == QStringLiteral("caption");
}

// Both ends are inclusive. A start of 2 with a duration of 3 accepts playheads from 1.999 to
// 5.001, while the same start without a duration accepts 1.95 to 2.05. Adjoining captions can
// therefore both match at their shared boundary.
bool isCaptionAtPlayhead(const ZelAnnotation& caption, double t)
{
    // Without a start time there is nothing to compare, so the caption counts as on show at any
    // playhead position.
    if (!caption.startTime)
        return true;
    const double start = *caption.startTime;
    if (caption.duration && *caption.duration > kRewriteZeroDuration)
        return start - kRewriteSpanSlack <= t && t <= start + *caption.duration + kRewriteSpanSlack;
    return std::abs(t - start) <= kRewriteInstantSlack;
}

// The ID is not checked against the timeline here. A selected segment that is on no track shows up
// later, when rewriteOwnerCaptions returns an empty list and no operation is made.
std::optional<QUuid> rewriteOwnerSegment(const ProjectChatEditorReading& reading)
{
    if (reading.ownerScreenClipID)
        return reading.ownerScreenClipID;
    if (reading.selectedScreenClipID)
        return reading.selectedScreenClipID;
    const std::vector<TimelineClip> segments = editorScreenClips(reading.timeline);
    if (const TimelineClip* clip =
            timelineClipAt(reading.playbackTime, segments, kPlayheadLookupTolerance))
        return clip->id;
    return std::nullopt;
}

// The owner's captions of the source as the editor holds them now: the live look for the
// segment on show, the segment's stored look otherwise.
std::vector<ZelAnnotation> rewriteOwnerCaptions(const ProjectChatEditorReading& reading,
                                         const QUuid& owner, const QUuid& source)
{
    const ZelEditorState* look = nullptr;
    // Declared outside the loop because look may point at it after the loop ends. If look stays
    // null, the owner was found on no track.
    ZelEditorState stored;
    // An empty optional never equals an ID, so with no segment on show the search goes through the
    // tracks.
    if (owner == reading.ownerScreenClipID) {
        look = &reading.currentEditorState;
    } else {
        for (const auto& track : reading.timeline.tracks) {
            const auto it = std::ranges::find(track.clips, owner, &TimelineClip::id);
            if (it != track.clips.end()) {
                stored = reading.editorState(*it);
                look = &stored;
                break;
            }
        }
    }
    std::vector<ZelAnnotation> captions;
    if (!look)
        return captions;
    // A caption without a source ID does not equal the source either, so it is left out.
    for (const auto& annotation : look->annotations)
        if (isCaptionAnnotation(annotation) && annotation.sourceClipID == source)
            captions.push_back(annotation);
    sortInCaptionOrder(captions);
    return captions;
}

QString rewriteQuotedSnippet(const QString& text)
{
    return QLatin1Char('"') + projectChatSnippet(text, kRewriteQuotedLimit) + QLatin1Char('"');
}

} // namespace

std::optional<DirectCaptionReplacementTarget>
directCaptionReplacementTarget(const ProjectChatEditorReading& reading)
{
    const std::optional<QUuid> owner = rewriteOwnerSegment(reading);
    if (!owner)
        return std::nullopt;

    // A selected caption without text geometry is passed over, and the search goes on as if
    // nothing were selected. A selected caption without a source ID takes the owner as its source.
    if (const auto& selected = reading.selectedAnnotation;
        selected && isCaptionAnnotation(*selected) && selected->geometry.asText())
        return DirectCaptionReplacementTarget{*owner, selected->sourceClipID.value_or(*owner),
                                              *selected};

    // The pointers refer into the reading, which outlives this call. Requiring a source ID here is
    // what makes the dereference of sourceClipID in the final return valid.
    std::vector<const ZelAnnotation*> candidates;
    for (const auto& annotation : reading.currentEditorState.annotations)
        if (isCaptionAnnotation(annotation) && annotation.sourceClipID)
            candidates.push_back(&annotation);
    std::vector<const ZelAnnotation*> atPlayhead;
    for (const ZelAnnotation* candidate : candidates)
        if (isCaptionAtPlayhead(*candidate, reading.playbackTime))
            atPlayhead.push_back(candidate);

    const ZelAnnotation* target = nullptr;
    // With two of three captions at the playhead neither test holds and the result is none. A lone
    // caption is taken even when the playhead is elsewhere.
    if (atPlayhead.size() == 1)
        target = atPlayhead.front();
    else if (candidates.size() == 1)
        target = candidates.front();
    if (!target)
        return std::nullopt;
    return DirectCaptionReplacementTarget{*owner, *target->sourceClipID, *target};
}

std::optional<std::vector<CaptionWordTiming>>
directCaptionReplacementWordTimings(const QString& text, const ZelAnnotation& caption,
                                    double duration)
{
    // The word count compared below is that of the normalised list, not of the stored one.
    const std::vector<CaptionWordTiming> old = normalizedWordAnimationTimings(
        caption.wordAnimationTimings.value_or(std::vector<CaptionWordTiming>{}));
    // A word-by-word caption without old timings carries on, so that it receives evenly spread
    // ones.
    if (old.empty() && !isWordByWordMode(caption))
        return std::nullopt;
    const TextWordTokens tokens = wordTokens(text);
    // Stopping on an empty token list also keeps the division by n below away from zero.
    if (!tokens || tokens->empty())
        return std::nullopt;

    std::vector<CaptionWordTiming> timings;
    timings.reserve(tokens->size());
    // Equal counts pair words by position and ignore the duration argument: if two old words ran 0
    // to 0.4 and 0.4 to 1, the two new words get exactly those times.
    if (tokens->size() == old.size()) {
        for (std::size_t i = 0; i < old.size(); ++i)
            timings.push_back({(*tokens)[i].word, old[i].startSeconds, old[i].endSeconds});
        return timings;
    }
    // Times count from zero, not from the caption's start on the timeline. Three words over 1.5
    // seconds get 0 to 0.5, 0.5 to 1 and 1 to 1.5.
    const double span = std::max(duration, kShortestRewrittenCaption);
    const auto n = static_cast<double>(tokens->size());
    for (std::size_t i = 0; i < tokens->size(); ++i) {
        // The last word ends on the span itself, so rounding in the division cannot leave it
        // slightly short or long.
        const bool last = i + 1 == tokens->size();
        timings.push_back(
            {(*tokens)[i].word, double(i) * span / n, last ? span : double(i + 1) * span / n});
    }
    return timings;
}

std::optional<ProjectChatOperation>
directCaptionReplacementOperation(const ProjectChatEditorReading& reading,
                                  const QString& replacementText)
{
    const auto target = directCaptionReplacementTarget(reading);
    if (!target || !projectChatClipLocation(target->sourceClipID, reading.timeline))
        return std::nullopt;

    std::vector<ProjectChatCaptionSegment> segments;
    bool targetFound = false;
    for (const ZelAnnotation& caption :
         rewriteOwnerCaptions(reading, target->ownerClipID, target->sourceClipID)) {
        const auto* text = caption.geometry.asText();
        // If the target itself has no text geometry, targetFound stays false and the result is
        // none.
        if (!text)
            continue;
        ProjectChatCaptionSegment segment;
        segment.id = caption.id;
        // These defaults apply to the neighbouring captions as well as the target: a missing start
        // becomes the playhead time, and a duration of 0.02 becomes 0.05 while 3 stays 3.
        segment.startTime = caption.startTime.value_or(reading.playbackTime);
        segment.duration =
            std::max(caption.duration.value_or(kShortestRewrittenCaption), kShortestRewrittenCaption);
        if (caption.id == target->annotation.id) {
            targetFound = true;
            segment.text = replacementText;
            // The raised duration is passed on, so evenly spread words end where the segment does.
            segment.wordAnimationTimings =
                directCaptionReplacementWordTimings(replacementText, caption, segment.duration);
        } else {
            segment.text = text->value;
            segment.wordAnimationTimings = caption.wordAnimationTimings;
        }
        segments.push_back(std::move(segment));
    }
    if (!targetFound || segments.empty())
        return std::nullopt;
    return ProjectChatOperation::replaceSourceCaptionSegments(
        target->ownerClipID, target->sourceClipID, std::move(segments));
}

// Expects a caption-segment operation, since the type is written as a fixed string without looking
// at the operation's kind. An absent ID or absent word timings leave their key out instead of
// writing null.
QString directCaptionReplacementOperationsText(const ProjectChatOperation& operation)
{
    Json segments = Json::array();
    for (const ProjectChatCaptionSegment& segment : operation.segments) {
        Json item = {{"text", segment.text.toStdString()},
                     {"startTime", segment.startTime},
                     {"duration", segment.duration}};
        if (segment.id)
            item["id"] = uuidString(*segment.id).toStdString();
        if (segment.wordAnimationTimings)
            item["wordAnimationTimings"] = toJson(*segment.wordAnimationTimings);
        segments.push_back(std::move(item));
    }
    const Json envelope = {
        {"mode", "operations"},
        {"operations",
         Json::array({{{"type", "replace_source_caption_segments"},
                       {"ownerClipID", uuidString(operation.ownerClipID).toStdString()},
                       {"sourceClipID", uuidString(operation.sourceClipID).toStdString()},
                       {"segments", std::move(segments)}}})}};
    return QString::fromStdString(envelope.dump());
}

QString directCaptionReplacementSummary(const QString& replacementText)
{
    return QStringLiteral("Update the selected caption to ") + rewriteQuotedSnippet(replacementText) +
           QStringLiteral(" while preserving timing and style.");
}

QString directCaptionReplacementReply(const QString& replacementText)
{
    return QStringLiteral("The selected caption text will be updated to ") +
           rewriteQuotedSnippet(replacementText) + QStringLiteral(" while preserving timing and style.");
}

} // namespace frambolt
