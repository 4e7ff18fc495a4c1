/*
 * Carries one caption style through the timeline: into the captions, into the look of the clip
 * they came from, and back into the editor state. restyleCaptionSources works on a copy of the
 * project, rewriting the captions of the screen clips with applyingCaptionStyle and then the
 * source clips with updateCaptionStyle, and assigns the copy to the state when something differed.
 * The clip on screen is the special case: its captions come from the live annotation list and go
 * back to both that list and its stored state.
 */
#include "editor/captions/caption_style_propagation.h"

#include "core/finite_number.h"
#include "editor/editing_context/caption_retiming.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/model/timeline/timeline_queries.h"
#include "project/timeline_queries.h"
#include "render/text/text_defaults.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace frambolt {

namespace {

constexpr double kAbsent = 0.0001;
const QString kCentre = QStringLiteral("center");

// The shared bottom anchor of a source's canvas-anchored captions.
std::optional<double> sharedBottomAnchor(const std::vector<EditorAnnotation>& annotations,
                                         const QUuid& source, const CaptionLayout& layout)
{
    // Filtered first because the shared helper takes the first text annotation it meets, and a
    // plain text or another source's caption ahead in the list would otherwise set the anchor.
    std::vector<EditorAnnotation> captions;
    for (const EditorAnnotation& a : annotations)
        if (isCaptionOfSource(a, source))
            captions.push_back(a);
    return sharedCaptionBottomAnchorNormalized(captions, layout);
}

// Compares the magnitude, so an offset of -3 is kept while 0.00005 becomes an empty optional.
std::optional<double> present(double value)
{
    return std::abs(value) > kAbsent ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<double>
sharedCaptionBottomAnchorNormalized(const std::vector<EditorAnnotation>& annotations,
                                    const CaptionLayout& layout)
{
    for (const EditorAnnotation& a : annotations) {
        const auto* text = a.geometry.asText();
        if (!text)
            continue;
        // A stored anchor wins over measuring, so captions that already share one keep it across
        // restyles even when the font size changes.
        if (a.textBottomAnchorNormalized)
            return std::clamp(finiteOrZero(*a.textBottomAnchorNormalized), 0.0, 1.0);
        const double h = layout.measureTextBox
                             ? layout.measureTextBox(a, text->value, layout.mediaSize, 1).height()
                             : 0;
        // The point is taken as the centre of the box with y growing downwards, so the result is
        // the gap between canvas bottom and box bottom as a fraction of the height. With y 0.8, a
        // box 108 high and a reference height of 1080 it is 1 - 0.8 - 0.05 = 0.15. The floor of
        // 1.0 keeps an empty reference size from dividing by zero, and finiteOrZero comes before
        // the clamp because NaN would pass through std::clamp.
        return std::clamp(finiteOrZero(1 - text->point.y -
                                       0.5 * h / std::max(layout.referenceSize.height(), 1.0)),
                          0.0, 1.0);
    }
    return std::nullopt;
}

void writeDefaultTextLayoutFields(EditorAnnotation& a, const CaptionStyleSettings& style)
{
    writeCaptionStyleFields(a, style);
    // Must follow writeCaptionStyleFields, which has just written the style's own line height into
    // the same field.
    a.lineHeightMultiple = TextAnnotationDefaults::textLineHeightMultiple;
    const QString centre = rawValue(TextAnnotationDefaults::textAlignment);
    a.textAlignmentRawValue = centre;
    a.textContainerHorizontalAlignmentRawValue = centre;
    a.textContainerVerticalAlignmentRawValue = centre;
    // A style that fits its text leaves the width as the caller passed it in, so an unset width
    // needs an annotation that never had one; applyingCaptionStyle clears the field instead.
    if (!style.fitsText)
        a.textBoxWidthNormalized = TextAnnotationDefaults::captionFixedWidthNormalized;
}

void writeCaptionStyleFields(EditorAnnotation& a, const CaptionStyleSettings& s)
{
    a.color = s.textColor;
    // Line width follows the font size: 52 gives 20, and anything under 2.6 is held at 1.
    a.lineWidth = std::max(s.fontSize / 2.6, 1.0);
    a.fontName = s.fontName;
    a.fontSize = s.fontSize;
    a.fontWeight = s.fontWeight;
    a.lineHeightMultiple = s.lineHeightMultiple;
    a.letterSpacing = s.letterSpacing;
    a.textPadding = s.padding;
    a.textBackgroundColor = s.backgroundColor;
    a.textActiveWordTextColor = s.activeWordTextColor;
    a.textActiveWordBackgroundColor = s.activeWordBackgroundColor;
    a.textActiveWordFontWeight = s.activeWordFontWeight;
    // Tested without std::abs, unlike the offsets below: a negative padding is dropped, a negative
    // offset is kept.
    a.textActiveWordHorizontalPadding = s.activeWordHorizontalPadding > kAbsent
                                            ? std::optional(s.activeWordHorizontalPadding)
                                            : std::nullopt;
    a.textActiveWordOffsetX = present(s.activeWordOffsetX);
    a.textActiveWordOffsetY = present(s.activeWordOffsetY);
    a.textBackgroundMaterialRawValue = encodedTextBackgroundMaterialRawValue(s.backgroundMaterial);
    a.textStrokeColor = s.strokeColor;
    a.textStrokeWidth = s.strokeWidth;
    a.textShadowStrength = s.shadowStrength;
    a.textContentOffsetX = s.textContentOffsetX;
    a.textContentOffsetY = s.textContentOffsetY;
    a.textContainerShadowStrength = s.containerShadowStrength;
    a.shapeCornerRadius = s.cornerRadius;
}

std::vector<EditorAnnotation> applyingCaptionStyle(const CaptionStyleSettings& s,
                                                   std::vector<EditorAnnotation> annotations,
                                                   const QUuid& sourceClipID,
                                                   const CaptionLayout& layout)
{
    const bool canvas = s.bottomMarginAnchor == TextBottomMarginAnchor::canvas;
    // Worked out before the loop, which overwrites what the answer is read from: the stored
    // anchors and the style fields of the annotation handed to the measurer. One value for the
    // batch gives its text captions the same bottom anchor whatever their heights.
    const std::optional<double> anchor =
        canvas ? sharedBottomAnchor(annotations, sourceClipID, layout) : std::nullopt;
    for (EditorAnnotation& a : annotations) {
        if (!isCaptionOfSource(a, sourceClipID))
            continue;
        writeCaptionStyleFields(a, s);
        a.textAlignmentRawValue = kCentre;
        a.textContainerHorizontalAlignmentRawValue = kCentre;
        a.textContainerVerticalAlignmentRawValue = kCentre;
        a.textBoxWidthNormalized =
            s.fitsText ? std::nullopt
                       : std::optional(TextAnnotationDefaults::captionFixedWidthNormalized);
        a.textBottomMargin = s.bottomMargin;
        a.textBottomMarginAnchorRawValue = rawValue(s.bottomMarginAnchor);
        // A style anchored elsewhere clears the field, so that an anchor left from an earlier
        // canvas style cannot be picked up by a later sharedBottomAnchor call.
        a.textBottomAnchorNormalized = canvas && a.geometry.asText() ? anchor : std::nullopt;
    }
    return annotations;
}

bool updateCaptionStyle(const CaptionStyleSettings& style, const QUuid& sourceClipID,
                        TimelineProject& timeline, const ZelEditorState& fallback,
                        const QString& canvasRatioRawValue)
{
    // The search ends at the first clip with this ID, whether or not the style changes it, so a
    // match on a later track is never reached.
    for (TimelineTrackKind kind :
         {TimelineTrackKind::screen, TimelineTrackKind::camera, TimelineTrackKind::audio}) {
        TimelineTrack* track = firstTrack(timeline, kind);
        if (!track)
            continue;
        const auto it = std::ranges::find(track->clips, sourceClipID, &TimelineClip::id);
        if (it == track->clips.end())
            continue;
        ZelEditorState state = it->editorState ? *it->editorState : fallback;
        if (kind == TimelineTrackKind::screen)
            state.canvasRatioRawValue = canvasRatioRawValue;
        updateCaptionStyleState(state, style);
        // An empty optional never equals a value, so a clip without its own look gets one stored
        // and counts as changed, even if the style added nothing to the fallback.
        if (it->editorState == state)
            return false;
        it->editorState = std::move(state);
        return true;
    }
    return false;
}

std::vector<TimelineClip> captionOwnerScreenClips(const TimelineEditingContext& context,
                                                  const QUuid& sourceClipID)
{
    std::vector<TimelineClip> owners;
    // An empty optional equals no ID, so when there is no owner on screen every clip is read from
    // its stored state.
    const auto owner = context.ownerScreenClipID();
    const AnnotationLayoutContext layout = context.annotationLayout();
    for (const TimelineClip* clip : currentScreenTrackClips(context.timeline())) {
        const std::vector<EditorAnnotation> annotations =
            owner == clip->id ? context.state().annotations
                              : editorAnnotations(context.editorState(*clip), layout);
        if (std::ranges::any_of(annotations, [&](const EditorAnnotation& a) {
                return isCaptionOfSource(a, sourceClipID);
            }))
            owners.push_back(*clip);
    }
    return owners;
}

EditorAnnotation applyingAnnotationStyle(const EditorAnnotation& from, EditorAnnotation to)
{
    if (from.tool != to.tool)
        return to;
    switch (from.tool) {
    case EditorTool::text:
#define FRAMBOLT_COPY(field) to.field = from.field;
        // Layout goes along with the look here, box size, alignment and bottom margin included,
        // while the geometry, which holds the text and its point, stays that of the target.
        FRAMBOLT_COPY(color)
        FRAMBOLT_COPY(lineWidth)
        FRAMBOLT_COPY(fontName)
        FRAMBOLT_COPY(fontSize)
        FRAMBOLT_COPY(fontWeight)
        FRAMBOLT_COPY(lineHeightMultiple)
        FRAMBOLT_COPY(letterSpacing)
        FRAMBOLT_COPY(textAlignmentRawValue)
        FRAMBOLT_COPY(textContainerHorizontalAlignmentRawValue)
        FRAMBOLT_COPY(textContainerVerticalAlignmentRawValue)
        FRAMBOLT_COPY(textBoxWidthNormalized)
        FRAMBOLT_COPY(textBoxHeightNormalized)
        FRAMBOLT_COPY(textPadding)
        FRAMBOLT_COPY(textBottomMargin)
        FRAMBOLT_COPY(textBottomMarginAnchorRawValue)
        FRAMBOLT_COPY(textBottomAnchorNormalized)
        FRAMBOLT_COPY(textBackgroundColor)
        FRAMBOLT_COPY(textActiveWordTextColor)
        FRAMBOLT_COPY(textActiveWordBackgroundColor)
        FRAMBOLT_COPY(textActiveWordHorizontalPadding)
        FRAMBOLT_COPY(textActiveWordOffsetX)
        FRAMBOLT_COPY(textActiveWordOffsetY)
        FRAMBOLT_COPY(textActiveWordFontWeight)
        FRAMBOLT_COPY(textBackgroundMaterialRawValue)
        FRAMBOLT_COPY(textStrokeColor)
        FRAMBOLT_COPY(textStrokeWidth)
        FRAMBOLT_COPY(textShadowStrength)
        FRAMBOLT_COPY(textContentOffsetX)
        FRAMBOLT_COPY(textContentOffsetY)
        FRAMBOLT_COPY(textContainerShadowStrength)
        FRAMBOLT_COPY(shapeCornerRadius)
        break;
    case EditorTool::rectangle:
        FRAMBOLT_COPY(color)
        FRAMBOLT_COPY(lineWidth)
        FRAMBOLT_COPY(rectFillStyleRawValue)
        FRAMBOLT_COPY(rectFillColor)
        FRAMBOLT_COPY(rectFillMediaURL)
        FRAMBOLT_COPY(rectBackgroundMaterialRawValue)
        FRAMBOLT_COPY(rectContainerShadowStrength)
        FRAMBOLT_COPY(shapeCornerRadius)
        break;
    case EditorTool::html:
    case EditorTool::blur: FRAMBOLT_COPY(shapeCornerRadius) break;
    case EditorTool::draw:
    case EditorTool::highlight:
        FRAMBOLT_COPY(color)
        FRAMBOLT_COPY(lineWidth)
        break;
    case EditorTool::select: break;
    }
    // Reached for every tool. wordAnimationTimings is not in the list, so each target keeps its
    // own word timing.
    FRAMBOLT_COPY(transitionInStartNormalized)
    FRAMBOLT_COPY(transitionOutStartNormalized)
    FRAMBOLT_COPY(animationDuration)
    FRAMBOLT_COPY(animationTimingRawValue)
    FRAMBOLT_COPY(transitionStartOpacity)
    FRAMBOLT_COPY(transitionStartX)
    FRAMBOLT_COPY(transitionStartY)
    FRAMBOLT_COPY(transitionStartBlur)
    FRAMBOLT_COPY(transitionStartScale)
    FRAMBOLT_COPY(textStartAnimationModeRawValue)
    FRAMBOLT_COPY(textStartAnimationDelay)
#undef FRAMBOLT_COPY
    return to;
}

CaptionLayout captionLayout(const TimelineEditingContext& context)
{
    const AnnotationLayoutContext annotationLayout = context.annotationLayout();
    CaptionLayout layout;
    if (annotationLayout.previewMediaSize)
        layout.mediaSize = *annotationLayout.previewMediaSize;
    layout.referenceSize = annotationReferenceSize(context.state().canvasRatioRawValue());
    layout.measureTextBox = annotationLayout.measureTextBox;
    return layout;
}

bool restyleCaptionSources(TimelineEditingContext& context, const CaptionStyleSettings& style,
                           const std::optional<QUuid>& onlySourceClipID,
                           const CaptionRestyleSteps& steps)
{
    EditorTimelineState& state = context.state();
    // All edits go to this copy, so the early returns leave the state untouched.
    TimelineProject project = state.editorTimeline;
    TimelineTrack* screen = firstTrack(project, TimelineTrackKind::screen);
    if (!screen)
        return false;
    const QString ratio = state.canvasRatioRawValue();
    const auto owner = context.ownerScreenClipID();
    const AnnotationLayoutContext annotationLayout = context.annotationLayout();
    const CaptionLayout layout = captionLayout(context);

    std::optional<std::vector<EditorAnnotation>> newLiveList;
    // The keys give a fixed order of work and drop duplicates, as a source met before is not
    // inserted again.
    std::map<QString, QUuid> sources; // by the ID's order string
    bool changed = false;
    for (TimelineClip& clip : screen->clips) {
        const bool isOwner = owner == clip.id;
        ZelEditorState base = context.editorState(clip);
        std::vector<EditorAnnotation> annotations =
            isOwner ? state.annotations : editorAnnotations(base, annotationLayout);
        std::map<QString, QUuid> clipSources;
        for (const EditorAnnotation& a : annotations)
            if (a.isCaption() && a.sourceClipID &&
                (!onlySourceClipID || a.sourceClipID == onlySourceClipID))
                clipSources.emplace(uuidOrderString(*a.sourceClipID), *a.sourceClipID);
        if (clipSources.empty())
            continue;
        sources.insert(clipSources.begin(), clipSources.end());
        // Both sides are compared in their serialized form, so a difference that would not be
        // stored does not count as a change.
        const std::vector<ZelAnnotation> before = serializeAnnotations(annotations);
        for (const auto& [key, source] : clipSources)
            annotations = applyingCaptionStyle(style, std::move(annotations), source, layout);
        std::vector<ZelAnnotation> after = serializeAnnotations(annotations);
        if (after == before)
            continue;
        // Set after the comparison, so a differing ratio alone does not make a clip count as
        // changed.
        base.canvasRatioRawValue = ratio;
        // Records this build cannot read stay where they were.
        const std::vector<ZelAnnotation> stored =
            clip.editorState ? clip.editorState->annotations : std::vector<ZelAnnotation>{};
        base.annotations = keepingUnreadableAnnotations(std::move(after), stored);
        clip.editorState = std::move(base);
        if (isOwner)
            newLiveList = std::move(annotations);
        changed = true;
    }
    // A source named by the caller gets the style in its own look even when no segment holds a
    // caption of it.
    if (onlySourceClipID)
        sources.emplace(uuidOrderString(*onlySourceClipID), *onlySourceClipID);
    const ZelEditorState fallback = state.currentProjectBaselineEditorState
                                        ? *state.currentProjectBaselineEditorState
                                        : context.currentEditorState();
    // Runs on the same project copy, so a source clip that was restyled above as an owner keeps
    // those annotations. The |= evaluates the call on every pass, where a short-circuiting ||
    // would skip the sources after the first change.
    for (const auto& [key, source] : sources)
        changed |= updateCaptionStyle(style, source, project, fallback, ratio);
    if (!changed)
        return false;
    // Pushed before the assignment below, because the entry is taken from the context and would
    // otherwise record the restyled timeline.
    if (steps.pushUndoStep)
        pushTimelineUndoEntry(context); // the whole timeline as it was, one step
    state.editorTimeline = std::move(project);
    // The live list follows its stored copy in the same step; otherwise the next read of the clip
    // on screen would bring back the old captions.
    if (newLiveList) {
        state.annotations = std::move(*newLiveList);
        if (context.services().markAnnotationsChanged)
            context.services().markAnnotationsChanged();
    }
    if (steps.save)
        context.runSaveChain();
    return true;
}

} // namespace frambolt
