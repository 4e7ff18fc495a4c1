// Caption styles of FramboltEditorView: applying a style or preset to a caption source and
// copying one annotation's style onto all its sibling layers.

#include "editor/frambolt_editor_view.h"

#include "editor/captions/caption_style_propagation.h"
#include "editor/editor_toast.h"
#include "editor/timeline_owned_annotations.h"
#include "render/text/text_defaults.h"

#include <algorithm>
#include <map>

namespace frambolt {

namespace {

const QString kAppliedToAll = QStringLiteral("Applied style to all layers");
const QString kAppliedCaptionToAll = QStringLiteral("Applied caption style to all layers");
const QString kAnnotationReset = QStringLiteral("Annotation reset");
const QString kCaptionToAllNotSaved =
    QStringLiteral("Could not save the caption style applied to all layers");
const QString kStyleToAllNotSaved =
    QStringLiteral("Could not save the style applied to all layers");
const QString kResetNotSaved = QStringLiteral("Could not save the annotation reset");

} // namespace

void FramboltEditorView::applyCaptionStyle(const CaptionStyleSettings& style,
                                           const QUuid& sourceClipID)
{
    ChangeScope scope(*this);
    if (!restyleCaptionSources(*m_context, style, sourceClipID))
        return;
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
    const auto it = std::ranges::find(m_state.annotations, annotationID, &EditorAnnotation::id);
    if (it == m_state.annotations.end() || !it->geometry.asText())
        return;
    const CaptionStyleSettings style = captionStyleSettings(preset, fontFamilies);
    if (it->isCaption() && it->sourceClipID) {
        applyCaptionStyle(style, *it->sourceClipID);
        return;
    }
    commitLook([&](EditorLookEdit& edit) {
        auto& list = edit.annotations();
        const auto target = std::ranges::find(list, annotationID, &EditorAnnotation::id);
        writeCaptionStyleFields(*target, style); // its layout stays
        edit.inspector().annotationColor = target->color;
        edit.tools().annotationLineWidth = target->lineWidth;
    });
}

int FramboltEditorView::annotationStyleApplicationTargetCount(
    const EditorAnnotation& annotation) const
{
    const auto owned = timelineOwnedAnnotations(*m_context);
    if (annotation.isCaption()) {
        return int(std::ranges::count_if(owned, [](const TimelineOwnedAnnotation& owned) {
            return isCaption(owned.annotation) && owned.annotation.sourceClipID.has_value();
        }));
    }
    return int(std::ranges::count_if(owned, [&](const TimelineOwnedAnnotation& owned) {
        return annotationToolFromRawValue(owned.annotation.toolRawValue) == annotation.tool;
    }));
}

bool FramboltEditorView::restyleOwnerAnnotations(const QSet<QUuid>& owners,
                                                 const OwnerAnnotationChange& change,
                                                 const std::function<bool()>& alsoChange)
{
    // One step restores every segment: the timeline as it was, pushed once something changed.
    EditorUndoEntry before = m_context->history().timelineEntry(m_context->timeline());
    const bool extra = alsoChange && alsoChange();
    const bool changed = mutateTimelineOwnerAnnotations(*m_context, owners, change);
    if (!changed && !extra)
        return false;
    m_context->history().push(std::move(before));
    if (!changed)
        m_context->runSaveChain();
    return true;
}

void FramboltEditorView::showSavedOrNotToast(const QString& saved, const QString& notSaved)
{
    // The save was started by the change; a failed write is said, not hidden.
    m_document->waitForPendingWrites();
    if (m_layerDeletionHooks.showToast)
        m_layerDeletionHooks.showToast(m_document->saveStatus().saved ? saved : notSaved,
                                       kEditorToastSeconds);
}

void FramboltEditorView::applySelectedAnnotationStyleToAllLayers()
{
    const auto selected = m_context->selectedAnnotation();
    if (!selected || annotationStyleApplicationTargetCount(*selected) < 2)
        return;
    ChangeScope scope(*this);
    if (selected->isCaption()) {
        if (!restyleCaptionSources(*m_context, captionStyle(serializeAnnotation(*selected)),
                                   std::nullopt))
            return;
        m_state.inspector.annotationColor = selected->color;
        m_state.tools.annotationLineWidth = selected->lineWidth;
        emit stateChanged();
        showSavedOrNotToast(kAppliedCaptionToAll, kCaptionToAllNotSaved);
        return;
    }
    QSet<QUuid> owners;
    for (const TimelineOwnedAnnotation& owned : timelineOwnedAnnotations(*m_context))
        if (annotationToolFromRawValue(owned.annotation.toolRawValue) == selected->tool)
            owners.insert(owned.ownerScreenClipID);
    const CaptionLayout layout = captionLayout(*m_context);
    const auto restyle = [&](const QUuid&, std::vector<EditorAnnotation>& list) {
        for (EditorAnnotation& a : list)
            a = applyingAnnotationStyle(*selected, std::move(a));
        if (selected->tool != EditorTool::text)
            return;
        // Captions that took the text style go back to one style per source: that of the
        // selected caption of the source, else its first one.
        std::map<QString, QUuid> sources;
        for (const EditorAnnotation& a : list)
            if (a.tool == EditorTool::text && a.isCaption() && a.sourceClipID)
                sources.emplace(uuidOrderString(*a.sourceClipID), *a.sourceClipID);
        for (const auto& [key, source] : sources) {
            const auto templateCaption = std::ranges::find_if(list, [&](const EditorAnnotation& a) {
                return a.id == selected->id && a.isCaption() && a.sourceClipID == source;
            });
            const auto first = std::ranges::find_if(list, [&](const EditorAnnotation& a) {
                return a.isCaption() && a.sourceClipID == source;
            });
            const EditorAnnotation& model =
                templateCaption != list.end() ? *templateCaption : *first;
            list = applyingCaptionStyle(captionStyle(serializeAnnotation(model)), std::move(list),
                                        source, layout);
        }
    };
    if (!restyleOwnerAnnotations(owners, restyle))
        return;
    emit stateChanged();
    showSavedOrNotToast(kAppliedToAll, kStyleToAllNotSaved);
}

void FramboltEditorView::resetSelectedAnnotationToDefaults()
{
    using D = TextAnnotationDefaults;
    const auto selected = m_context->selectedAnnotation();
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
        const EditorAnnotation fresh = defaultTextAnnotation({0, 0}, {});
        writeCaptionStyleFields(a, resolvedCaptionStyle(std::nullopt));
        a.lineHeightMultiple = fresh.lineHeightMultiple;
        a.textAlignmentRawValue = fresh.textAlignmentRawValue;
        a.textContainerHorizontalAlignmentRawValue = fresh.textContainerHorizontalAlignmentRawValue;
        a.textContainerVerticalAlignmentRawValue = fresh.textContainerVerticalAlignmentRawValue;
        a.textBoxWidthNormalized = fresh.textBoxWidthNormalized;
        a.textBoxHeightNormalized.reset();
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
    ChangeScope scope(*this);
    QSet<QUuid> owners;
    if (const auto owner = m_context->ownerScreenClipID())
        owners.insert(*owner);
    const bool caption = a.isCaption() && a.sourceClipID;
    const CaptionStyleSettings style = captionStyle(serializeAnnotation(a));
    if (caption)
        for (const TimelineClip& clip : captionOwnerScreenClips(*m_context, *a.sourceClipID))
            owners.insert(clip.id);
    const CaptionLayout layout = captionLayout(*m_context);
    const auto reset = [&](const QUuid&, std::vector<EditorAnnotation>& list) {
        if (const auto found = std::ranges::find(list, a.id, &EditorAnnotation::id);
            found != list.end())
            *found = a;
        // Every caption of the source, in every segment, takes the reset style.
        if (caption)
            list = applyingCaptionStyle(style, std::move(list), *a.sourceClipID, layout);
    };
    const auto resetSource = [&] {
        if (!caption)
            return false;
        const EditorTimelineState& state = m_context->state();
        const ZelEditorState fallback = state.currentProjectBaselineEditorState
                                            ? *state.currentProjectBaselineEditorState
                                            : m_context->currentEditorState();
        return updateCaptionStyle(style, *a.sourceClipID, m_context->state().editorTimeline,
                                  fallback, state.canvasRatioRawValue());
    };
    if (!restyleOwnerAnnotations(owners, reset, resetSource))
        return;
    m_state.inspector.annotationColor = a.color;
    m_state.tools.annotationLineWidth = a.lineWidth;
    if (a.tool == EditorTool::html)
        m_state.inspector.htmlAnnotationContent = *a.htmlContent;
    emit stateChanged();
    showSavedOrNotToast(kAnnotationReset, kResetNotSaved);
}

} // namespace frambolt
