// Caption styles of FramboltEditorView: applying a style or preset to a caption source and
// copying one annotation's style onto all its sibling layers.

#include "editor/frambolt_editor_view.h"

#include "editor/timeline_owned_annotations.h"
#include "render/text/text_defaults.h"

#include <algorithm>
#include <map>

namespace frambolt {

namespace {

constexpr double kToastSeconds = 1.6;
const QString kAppliedToAll = QStringLiteral("Applied style to all layers");
const QString kAppliedCaptionToAll = QStringLiteral("Applied caption style to all layers");
const QString kAnnotationReset = QStringLiteral("Annotation reset");
const QString kCaptionToAllNotSaved =
    QStringLiteral("Could not save the caption style applied to all layers");

} // namespace

// Restyles the captions of one source clip through restyleCaptionSources. When that reports false,
// the method leaves the inspector alone and emits nothing.
void FramboltEditorView::applyCaptionStyle(const CaptionStyleSettings& style,
                                           const QUuid& sourceClipID)
{
    ChangeScope scope(*this);
    if (!restyleCaptionSources(*m_context, style, sourceClipID))
        return;
    // Read after the restyle, so the inspector colour and the tool line width follow the selection
    // as it is now. With nothing selected they keep their old values.
    if (const auto selected = m_context->selectedAnnotation()) {
        m_state.inspector.annotationColor = selected->color;
        m_state.tools.annotationLineWidth = selected->lineWidth;
    }
    emit stateChanged();
}

void FramboltEditorView::applyCaptionStylePreset(CaptionStylePreset preset,
                                                 const QUuid& annotationID,
                                                 const QStringList& fontFamilies)
{
    // Only annotations in m_state.annotations that carry text take a preset; an unknown id or
    // another kind of geometry is ignored.
    const auto it = std::ranges::find(m_state.annotations, annotationID, &EditorAnnotation::id);
    if (it == m_state.annotations.end() || !it->geometry.asText())
        return;
    const CaptionStyleSettings style = captionStyleSettings(preset, fontFamilies);
    // A caption tied to a source clip is not styled alone. It goes through applyCaptionStyle with
    // its clip id, so the captions of that source keep one style. A caption without a source is
    // handled as plain text below.
    if (it->isCaption() && it->sourceClipID) {
        applyCaptionStyle(style, *it->sourceClipID);
        return;
    }
    commitLook([&](EditorLookEdit& edit) {
        auto& list = edit.annotations();
        // Looked up again because the edit works on its own list reference, not on the iterator
        // found above. The result is used without an end check, so the edit has to hold the id
        // that was found in m_state.annotations.
        const auto target = std::ranges::find(list, annotationID, &EditorAnnotation::id);
        writeCaptionStyleFields(*target, style); // its layout stays
        edit.inspector().annotationColor = target->color;
        edit.tools().annotationLineWidth = target->lineWidth;
    });
}

// Counts the layers a style would be applied to, the given annotation included when it is in the
// counted list. Captions are counted over the timeline-owned annotations and need a source clip;
// other annotations are counted by equal tool in m_state.annotations. With three rectangles and
// one blur there, a rectangle gives 3 and the blur gives 1.
int FramboltEditorView::annotationStyleApplicationTargetCount(
    const EditorAnnotation& annotation) const
{
    if (annotation.isCaption()) {
        const auto owned = timelineOwnedAnnotations(*m_context);
        return int(std::ranges::count_if(owned, [](const TimelineOwnedAnnotation& owned) {
            return isCaption(owned.annotation) && owned.annotation.sourceClipID.has_value();
        }));
    }
    return int(std::ranges::count(m_state.annotations, annotation.tool, &EditorAnnotation::tool));
}

void FramboltEditorView::applySelectedAnnotationStyleToAllLayers()
{
    const auto selected = m_context->selectedAnnotation();
    // A count below 2 means there is no sibling to style, so nothing is committed and no toast
    // appears.
    if (!selected || annotationStyleApplicationTargetCount(*selected) < 2)
        return;
    const auto toast = [this](const QString& message) {
        if (m_layerDeletionHooks.showToast)
            m_layerDeletionHooks.showToast(message, kToastSeconds);
    };
    // Captions go through the same restyle as applyCaptionStyle, but with no source clip id, so
    // the style is not limited to one source. This path commits no look edit of its own.
    if (selected->isCaption()) {
        ChangeScope scope(*this);
        if (!restyleCaptionSources(*m_context, captionStyle(serializeAnnotation(*selected)),
                                   std::nullopt))
            return;
        m_state.inspector.annotationColor = selected->color;
        m_state.tools.annotationLineWidth = selected->lineWidth;
        emit stateChanged();
        // The save was started by the restyle; a failed write is said, not hidden.
        m_document->waitForPendingWrites();
        // The status is read only after the wait. Read earlier, it could describe the state before
        // this write had ended.
        toast(m_document->saveStatus().saved ? kAppliedCaptionToAll : kCaptionToAllNotSaved);
        return;
    }
    commitLook([&](EditorLookEdit& edit) {
        auto& list = edit.annotations();
        for (EditorAnnotation& a : list)
            a = applyingAnnotationStyle(*selected, std::move(a));
        // This leaves only the lambda: the edit is still committed and the toast below is still
        // shown.
        if (selected->tool != EditorTool::text)
            return;
        // Captions that took the text style go back to one style per source: that of the
        // selected caption of the source, else its first one.
        std::map<QString, QUuid> sources;
        // emplace keeps the first entry of a key, so many captions of one source give one entry.
        // Captions with sources B, A, B yield two entries, visited in the order of their key
        // strings and not in list order.
        for (const EditorAnnotation& a : list)
            if (a.tool == EditorTool::text && a.isCaption() && a.sourceClipID)
                sources.emplace(uuidOrderString(*a.sourceClipID), *a.sourceClipID);
        // One layout serves all sources: its reference size comes from the canvas ratio, and text
        // boxes are measured the way the canvas does.
        CaptionLayout layout;
        layout.referenceSize = annotationReferenceSize(m_state.canvasRatioRawValue());
        layout.measureTextBox = canvasTextBoxMeasurer();
        for (const auto& [key, source] : sources) {
            const auto templateCaption = std::ranges::find_if(list, [&](const EditorAnnotation& a) {
                return a.id == selected->id && a.isCaption() && a.sourceClipID == source;
            });
            const auto first = std::ranges::find_if(list, [&](const EditorAnnotation& a) {
                return a.isCaption() && a.sourceClipID == source;
            });
            // The source was collected from a caption in this list, which is why first can be
            // dereferenced. That holds only while applyingCaptionStyle keeps the captions of the
            // other sources in the list it returns.
            const EditorAnnotation& model =
                templateCaption != list.end() ? *templateCaption : *first;
            // The list is replaced on each turn, so the iterators and model, which refer into it,
            // are looked up anew for the next source.
            list = applyingCaptionStyle(captionStyle(serializeAnnotation(model)), std::move(list),
                                        source, layout);
        }
    });
    toast(kAppliedToAll);
}

// Works on a copy of the selected annotation: the switch resets the fields of its tool, the lines
// after it clear the animation for every tool, and one look edit writes the copy back under the
// same id.
void FramboltEditorView::resetSelectedAnnotationToDefaults()
{
    using D = TextAnnotationDefaults;
    const auto selected = m_context->selectedAnnotation();
    // The selection must also be in m_state.annotations, because the commit finds the annotation
    // to replace by its id.
    if (!selected || selected->tool == EditorTool::select ||
        std::ranges::find(m_state.annotations, selected->id, &EditorAnnotation::id) ==
            m_state.annotations.end())
        return;
    EditorAnnotation a = *selected;
    switch (a.tool) {
    case EditorTool::rectangle:
        a.color = D::annotationBaseColor;
        a.lineWidth = D::annotationStrokeWidth;
        a.rectFillStyleRawValue = rawValue(AnnotationRectFillStyle::none);
        a.rectFillColor.reset();
        a.rectFillMediaURL.reset();
        a.rectBackgroundMaterialRawValue.reset();
        a.rectContainerShadowStrength.reset();
        a.shapeCornerRadius = D::annotationShapeCornerRadius;
        break;
    case EditorTool::text: {
        // Serves only as a source of default layout values; its position and its empty text are
        // not copied, so the layer keeps its own words.
        const EditorAnnotation fresh = defaultTextAnnotation({0, 0}, {});
        writeCaptionStyleFields(a, resolvedCaptionStyle(std::nullopt));
        a.lineHeightMultiple = fresh.lineHeightMultiple;
        a.textAlignmentRawValue = fresh.textAlignmentRawValue;
        a.textContainerHorizontalAlignmentRawValue = fresh.textContainerHorizontalAlignmentRawValue;
        a.textContainerVerticalAlignmentRawValue = fresh.textContainerVerticalAlignmentRawValue;
        a.textBoxWidthNormalized = fresh.textBoxWidthNormalized;
        a.textBoxHeightNormalized.reset();
        // Captions and plain text have separate default margins and anchors, so the case is chosen
        // by isCaption() and not by the tool, which both share.
        a.textBottomMargin = a.isCaption() ? D::captionBottomMargin : D::textBottomMargin;
        a.textBottomMarginAnchorRawValue =
            rawValue(a.isCaption() ? D::captionBottomMarginAnchor : D::textBottomMarginAnchor);
        a.textBottomAnchorNormalized.reset();
        a.textContentOffsetX.reset();
        a.textContentOffsetY.reset();
        break;
    }
    case EditorTool::html:
        a.color = D::annotationBaseColor;
        a.lineWidth = D::annotationStrokeWidth;
        a.htmlContent = AnnotationInspectorControls::defaultHTMLAnnotationContent();
        a.shapeCornerRadius = D::annotationShapeCornerRadius;
        break;
    case EditorTool::blur:
        a.color = D::annotationBaseColor;
        // Set after the base colour, so a blur ends up opaque whatever alpha that colour carries.
        a.color.alpha = 1;
        a.lineWidth = D::annotationStrokeWidth;
        a.shapeCornerRadius = D::annotationShapeCornerRadius;
        break;
    case EditorTool::draw:
    case EditorTool::highlight:
        a.color = D::annotationBaseColor;
        a.lineWidth = D::annotationStrokeWidth;
        break;
    case EditorTool::select: return;
    }
    a.transitionInStartNormalized.reset();
    a.transitionOutStartNormalized.reset();
    a.animationDuration.reset();
    a.animationTimingRawValue.reset();
    a.transitionStartOpacity.reset();
    a.transitionStartX.reset();
    a.transitionStartY.reset();
    a.transitionStartBlur.reset();
    a.transitionStartScale.reset();
    a.textStartAnimationModeRawValue.reset();
    a.textStartAnimationDelay.reset();
    a.wordAnimationTimings.reset();
    commitLook([&](EditorLookEdit& edit) {
        auto& list = edit.annotations();
        *std::ranges::find(list, a.id, &EditorAnnotation::id) = a;
        // Runs after the copy is in the list. The siblings from the same source take the reset
        // style too, otherwise one source would show two styles.
        if (a.isCaption() && a.sourceClipID) {
            CaptionLayout layout;
            layout.referenceSize = annotationReferenceSize(m_state.canvasRatioRawValue());
            layout.measureTextBox = canvasTextBoxMeasurer();
            list = applyingCaptionStyle(captionStyle(serializeAnnotation(a)), std::move(list),
                                        *a.sourceClipID, layout);
        }
        edit.inspector().annotationColor = a.color;
        edit.tools().annotationLineWidth = a.lineWidth;
        // The html case above has just filled htmlContent, so there is a value to dereference.
        if (a.tool == EditorTool::html)
            edit.inspector().htmlAnnotationContent = *a.htmlContent;
    });
    if (m_layerDeletionHooks.showToast)
        m_layerDeletionHooks.showToast(kAnnotationReset, kToastSeconds);
}

} // namespace frambolt
