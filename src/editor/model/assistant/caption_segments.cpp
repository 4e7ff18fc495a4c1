/*
 * Swaps the captions that one owner clip holds for one source clip against new ones built from
 * segments. The clips are looked up first, then the owner's annotations are split into the
 * captions to replace and the rest. The rebuild pairs segments with old captions by index, so both
 * lists have to be in time order before it runs. The result is merged with the rest, sorted again
 * and written into the owner clip of the project copy that is returned.
 */
#include "editor/model/assistant/caption_segments.h"

#include "core/json.h"
#include "render/caption_style.h"
#include "render/text/text_word_timing.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Serves both as the shortest caption and as the room kept free between the latest possible start
// and the clip's end.
constexpr double kMinimumCaptionSeconds = 0.05;
// Starts no further apart than this count as equal, so tiny rounding differences do not decide the
// order.
constexpr double kCaptionOrderTolerance = 0.0001;
// Where a new caption sits: horizontally centred, 100 points of a 1080-point canvas below
// the 0.88 line.
constexpr double kDefaultCaptionY = 100.0 / 1080.0 + 0.88;
constexpr double kDefaultCaptionFixedWidth = 0.78;

// Both conditions matter: captions made for another source clip can sit in the same owner state
// and have to survive the rebuild.
bool isCaptionOf(const ZelAnnotation& annotation, const QUuid& sourceClipID)
{
    return annotation.roleRawValue == QStringLiteral("caption") &&
           annotation.sourceClipID == sourceClipID;
}

// Values within 0.0001 of zero, on either side, are stored as absent; -2 stays -2.
std::optional<double> nonZero(double value)
{
    return std::abs(value) > 0.0001 ? std::optional<double>(value) : std::nullopt;
}

// Used when there is no earlier caption to copy from. It fills in the look only; the caller sets
// the ID, source clip, geometry, start and duration afterwards.
ZelAnnotation newCaption(const CaptionStyleSettings& style)
{
    ZelAnnotation caption;
    caption.toolRawValue = QStringLiteral("text");
    caption.roleRawValue = QStringLiteral("caption");
    caption.color = style.textColor;
    // The line width follows the font size: 26 gives 10, and sizes under 2.6 are held at 1.
    caption.lineWidth = std::max(style.fontSize / 2.6, 1.0);
    caption.fontName = style.fontName;
    caption.fontSize = style.fontSize;
    caption.fontWeight = style.fontWeight;
    caption.lineHeightMultiple = style.lineHeightMultiple;
    caption.letterSpacing = style.letterSpacing;
    caption.textAlignmentRawValue = QStringLiteral("center");
    caption.textContainerHorizontalAlignmentRawValue = QStringLiteral("center");
    caption.textContainerVerticalAlignmentRawValue = QStringLiteral("center");
    if (!style.fitsText)
        caption.textBoxWidthNormalized = kDefaultCaptionFixedWidth;
    caption.textPadding = style.padding;
    caption.textBottomMargin = style.bottomMargin;
    caption.textBottomMarginAnchorRawValue =
        style.bottomMarginAnchor == TextBottomMarginAnchor::canvas ? QStringLiteral("canvas")
                                                                   : QStringLiteral("layer");
    caption.textBackgroundColor = style.backgroundColor;
    caption.textActiveWordTextColor = style.activeWordTextColor;
    caption.textActiveWordBackgroundColor = style.activeWordBackgroundColor;
    // Unlike the offsets below, a negative padding is not written either.
    if (style.activeWordHorizontalPadding > 0.0001)
        caption.textActiveWordHorizontalPadding = style.activeWordHorizontalPadding;
    caption.textActiveWordOffsetX = nonZero(style.activeWordOffsetX);
    caption.textActiveWordOffsetY = nonZero(style.activeWordOffsetY);
    caption.textActiveWordFontWeight = style.activeWordFontWeight;
    caption.textBackgroundMaterialRawValue =
        encodedTextBackgroundMaterialRawValue(style.backgroundMaterial);
    caption.textStrokeColor = style.strokeColor;
    caption.textStrokeWidth = style.strokeWidth;
    caption.textShadowStrength = style.shadowStrength;
    caption.textContainerShadowStrength = style.containerShadowStrength;
    caption.shapeCornerRadius = style.cornerRadius;
    caption.transitionInStartNormalized = 0;
    caption.transitionOutStartNormalized = 1;
    caption.isHidden = false;
    return caption;
}

} // namespace

// Returns indices rather than a pointer; they hold only as long as no track or clip is inserted,
// removed or moved.
std::optional<ProjectChatClipLocation> projectChatClipLocation(const QUuid& clipID,
                                                               const TimelineProject& timeline)
{
    for (std::size_t t = 0; t < timeline.tracks.size(); ++t) {
        const auto& clips = timeline.tracks[t].clips;
        for (std::size_t c = 0; c < clips.size(); ++c) {
            if (clips[c].id == clipID)
                return ProjectChatClipLocation{t, c};
        }
    }
    return std::nullopt;
}

void sortInCaptionOrder(std::vector<ZelAnnotation>& annotations)
{
    // Merge sort: a tolerance makes the order not quite transitive, which a merge tolerates.
    std::stable_sort(annotations.begin(), annotations.end(),
                     [](const ZelAnnotation& a, const ZelAnnotation& b) {
                         const double sa = a.startTime.value_or(0);
                         const double sb = b.startTime.value_or(0);
                         if (std::abs(sa - sb) > kCaptionOrderTolerance)
                             return sa < sb;
                         return uuidString(a.id) < uuidString(b.id);
                     });
}

// Sorts the segments, clamps each into the clip, then gives it an ID and a caption to take its
// look from. An empty segment list gives an empty result, which makes the caller remove the old
// captions.
std::vector<ZelAnnotation> projectChatRebuiltCaptionAnnotations(
    const std::vector<ProjectChatCaptionSegment>& segments, const TimelineClip& sourceClip,
    const ZelEditorState& ownerState, const std::vector<ZelAnnotation>& existingCaptions)
{
    const double clipStart = sourceClip.startTime;
    const double clipEnd = clipStart + sourceClip.duration;
    const double latestStart = std::max(clipStart, clipEnd - kMinimumCaptionSeconds);
    // Written as a negated comparison so that a clip length that is not a number is turned away
    // too, along with clips under 0.05 seconds.
    if (!(clipEnd - clipStart >= kMinimumCaptionSeconds))
        return {};

    // Segment order: start ascending, then text, then input order.
    std::vector<const ProjectChatCaptionSegment*> ordered;
    // Pointers into the caller's list are sorted, which leaves that list in its own order and
    // avoids copying the texts.
    ordered.reserve(segments.size());
    for (const auto& segment : segments)
        ordered.push_back(&segment);
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
        if (std::abs(a->startTime - b->startTime) > kCaptionOrderTolerance)
            return a->startTime < b->startTime;
        return a->text < b->text;
    });

    const CaptionStyleSettings style = resolvedCaptionStyle(ownerState);
    std::vector<ZelAnnotation> rebuilt;
    rebuilt.reserve(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const ProjectChatCaptionSegment& segment = *ordered[i];
        // In a clip from 10 to 14, a start of 9 becomes 10 and a start of 20 becomes 13.95.
        const double start = std::min(std::max(segment.startTime, clipStart), latestStart);
        // In that clip, a caption starting at 13 with a duration of 3 is cut to 1, and one with
        // 0.01 is raised to 0.05.
        const double duration = std::min(std::max(segment.duration, kMinimumCaptionSeconds),
                                         std::max(clipEnd - start, 0.0));
        // A duration that is not a number passes through the clamps above and is dropped here.
        if (!(duration >= kMinimumCaptionSeconds))
            continue;
        const auto timings = normalizedWordAnimationTimings(
            segment.wordAnimationTimings.value_or(std::vector<CaptionWordTiming>{}));

        QUuid id;
        // The index is the position in sorted order. With two old captions and three segments
        // without IDs, the first two keep the old IDs and the third gets a new one.
        if (segment.id)
            id = *segment.id;
        else if (i < existingCaptions.size())
            id = existingCaptions[i].id;
        else
            id = QUuid::createUuid();

        ZelAnnotation caption;
        ZelPoint point{0.5, kDefaultCaptionY};
        if (!existingCaptions.empty()) {
            // Copies the whole annotation, so fields not overwritten below carry over. With two
            // old captions and four segments, the last three all take their look from the second.
            caption = existingCaptions[std::min(i, existingCaptions.size() - 1)];
            // If the copied caption has no text geometry, the default position set above stays in
            // use.
            if (const auto* text = caption.geometry.asText())
                point = text->point;
            // The old timings belong to the old words, so they are cleared when the segment brings
            // none.
            caption.wordAnimationTimings = timings.empty() ? std::nullopt : std::optional(timings);
        } else {
            caption = newCaption(style);
            caption.wordAnimationTimings = timings;
        }
        // From here on both branches are treated alike: what belongs to one caption replaces
        // whatever was copied.
        caption.id = id;
        caption.sourceClipID = sourceClip.id;
        caption.geometry = ZelAnnotationGeometry::text(point, segment.text);
        caption.startTime = start;
        caption.duration = duration;
        // Resets a copied word-by-word mode as well, so the mode is set only where there are word
        // timings to drive it.
        caption.animationTimingRawValue =
            timings.empty() ? std::nullopt : std::optional(QStringLiteral("wordByWord"));
        rebuilt.push_back(std::move(caption));
    }
    return rebuilt;
}

// Takes the project by value and edits that copy, so the caller's own object is untouched. All
// checks come before the first change.
std::expected<ZelProjectFile, ProjectChatOperationError>
applyingProjectChatCaptionSegments(const std::vector<ProjectChatCaptionSegment>& segments,
                                   const QUuid& ownerClipID, const QUuid& sourceClipID,
                                   ZelProjectFile project)
{
    if (!project.timeline)
        return std::unexpected(ProjectChatOperationError{
            5, QStringLiteral("Nimbra targeted captions, but the project has no timeline.")});
    const auto owner = projectChatClipLocation(ownerClipID, *project.timeline);
    if (!owner)
        return std::unexpected(ProjectChatOperationError{
            6, QStringLiteral("Nimbra targeted owner clip %1, but Frambolt could not find it in "
                              "the current project.")
                   .arg(uuidString(ownerClipID))});
    const auto source = projectChatClipLocation(sourceClipID, *project.timeline);
    if (!source)
        return std::unexpected(ProjectChatOperationError{
            7, QStringLiteral("Nimbra targeted source clip %1, but Frambolt could not find it "
                              "in the current project.")
                   .arg(uuidString(sourceClipID))});

    // The source is copied because it is only read; the owner below is a reference because its
    // state is replaced at the end. Both may be the same clip.
    const TimelineClip sourceClip =
        project.timeline->tracks[source->trackIndex].clips[source->clipIndex];
    TimelineClip& ownerClip = project.timeline->tracks[owner->trackIndex].clips[owner->clipIndex];
    // An owner without a state of its own starts from the project's. The result is stored on the
    // clip, so from then on it has its own state and the project's stays as it was.
    ZelEditorState state = ownerClip.editorState ? *ownerClip.editorState : project.editorState;

    std::vector<ZelAnnotation> existing;
    std::vector<ZelAnnotation> kept;
    // The conditional picks the list to append to. Whatever is not a caption of this source goes
    // to the kept list unchanged.
    for (const auto& annotation : state.annotations)
        (isCaptionOf(annotation, sourceClipID) ? existing : kept).push_back(annotation);
    // Needed before the rebuild: the old caption at index 0 has to be the earliest, as it is
    // paired with the earliest segment.
    sortInCaptionOrder(existing);

    auto rebuilt = projectChatRebuiltCaptionAnnotations(segments, sourceClip, state, existing);
    kept.insert(kept.end(), std::make_move_iterator(rebuilt.begin()),
                std::make_move_iterator(rebuilt.end()));
    // Sorts the complete list, so annotations that are not captions may change places too.
    sortInCaptionOrder(kept);
    state.annotations = std::move(kept);
    ownerClip.editorState = std::move(state);
    return project;
}

} // namespace frambolt
