// Caption styles: applying a style or preset to a caption source and
// copying one annotation's style onto all its sibling layers.

#include "editor/captions/captions_controller.h"

#include "editor/document/project_document_controller.h"
#include "editor/editing_context/timeline_editing_context.h"

#include "editor/captions/caption_style_propagation.h"
#include "editor/model/workspace/editor_toast.h"
#include "editor/editing_context/timeline_owned_annotations.h"
#include "core/main_thread_check.h"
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

CaptionsController::CaptionsController(EditorCommitPort& editor) : m_editor(editor) {}

// The undo step comes from restyleCaptionSources, which is told to skip its save; a restyle that
// changes nothing ends here without a save or an announcement.
void CaptionsController::applyCaptionStyle(const CaptionStyleSettings& style,
                                           const QUuid& sourceClipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    // The inspector shows the restyled selection before the one save takes the look.
    if (!restyleCaptionSources(m_editor.timelineContext(), style, sourceClipID,
                               CaptionRestyleSteps{true, false}))
        return;
    if (const auto selected = m_editor.timelineContext().selectedAnnotation()) {
        m_editor.timelineContext().state().inspector.annotationColor = selected->color;
        m_editor.timelineContext().state().inspector.annotationLineWidth = selected->lineWidth;
    }
    m_editor.saveThroughSaveChain();
    m_editor.announceChange(EditorChange::timeline | EditorChange::look);
}

// A caption with a source is never styled alone: the preset goes to all captions of that source.
// Any other text, a caption without a source included, changes by itself through commitLook.
void CaptionsController::applyCaptionStylePreset(CaptionStylePreset preset,
                                                 const QUuid& annotationID,
                                                 const QStringList& fontFamilies)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Only the live list is searched, so an annotation of a segment that is not on screen is
    // ignored, as is one without text.
    const auto it =
        std::ranges::find(m_editor.state().annotations, annotationID, &EditorAnnotation::id);
    if (it == m_editor.state().annotations.end() || !it->geometry.asText())
        return;
    const CaptionStyleSettings style = captionStyleSettings(preset, fontFamilies);
    if (it->isCaption() && it->sourceClipID) {
        applyCaptionStyle(style, *it->sourceClipID);
        return;
    }
    m_editor.commitLook([&](EditorLookEdit& edit) {
        auto& list = edit.annotations();
        const auto target = std::ranges::find(list, annotationID, &EditorAnnotation::id);
        writeCaptionStyleFields(*target, style); // its layout stays
        edit.inspector().annotationColor = target->color;
        edit.inspector().annotationLineWidth = target->lineWidth;
    });
}

int CaptionsController::annotationStyleApplicationTargetCount(
    const EditorAnnotation& annotation) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto owned = timelineOwnedAnnotations(m_editor.timelineContext());
    if (annotation.isCaption()) {
        // Sources are not compared, because applying a caption to all layers restyles every
        // source; a caption without a source is left out, as that restyle passes it over too.
        return int(std::ranges::count_if(owned, [](const TimelineOwnedAnnotation& owned) {
            return isCaption(owned.annotation) && owned.annotation.sourceClipID.has_value();
        }));
    }
    // Compares the tool alone, so with a plain text selected the text captions count as well.
    return int(std::ranges::count_if(owned, [&](const TimelineOwnedAnnotation& owned) {
        return annotationToolFromRawValue(owned.annotation.toolRawValue) == annotation.tool;
    }));
}

// Runs a change over the annotation lists of the given segments, plus an optional extra change to
// the timeline, as one undo step. True when either of them changed something.
bool CaptionsController::restyleOwnerAnnotations(const QSet<QUuid>& owners,
                                                 const OwnerAnnotationChange& change,
                                                 const std::function<bool()>& alsoChange)
{
    // One step restores every segment: the timeline as it was, pushed once something changed.
    EditorUndoEntry before =
        m_editor.timelineContext().history().timelineEntry(m_editor.timelineContext().timeline());
    // Runs after the entry above was taken, so undo also covers it, and before the lists are
    // changed. Its result is kept apart so that the list change runs whatever it returns.
    const bool extra = alsoChange && alsoChange();
    const bool changed = mutateTimelineOwnerAnnotations(m_editor.timelineContext(), owners, change);
    if (!changed && !extra)
        return false;
    m_editor.timelineContext().history().push(std::move(before));
    // Here only the extra change took effect, as when a caption already has its defaults but the
    // look of its source clip does not, so the save is started at this point.
    if (!changed)
        m_editor.timelineContext().runSaveChain();
    return true;
}

void CaptionsController::showSavedOrNotToast(const QString& saved, const QString& notSaved)
{
    // The save was started by the change; a failed write is said, not hidden.
    m_editor.document().waitForPendingWrites();
    // Read after the wait, so that the status includes the write this change started.
    m_editor.showToast(m_editor.document().saveStatus().saved ? saved : notSaved,
                       kEditorToastSeconds);
}

void CaptionsController::applySelectedAnnotationStyleToAllLayers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto selected = m_editor.timelineContext().selectedAnnotation();
    // A count of 1 is the selected annotation alone, with no other layer to take the style.
    if (!selected || annotationStyleApplicationTargetCount(*selected) < 2)
        return;
    EditorChangeScope scope(m_editor);
    if (selected->isCaption()) {
        // The style is read back from the selected caption's stored form, and the empty source
        // means every source with captions, not none.
        if (!restyleCaptionSources(m_editor.timelineContext(),
                                   captionStyle(serializeAnnotation(*selected)), std::nullopt,
                                   CaptionRestyleSteps{true, false}))
            return;
        m_editor.timelineContext().state().inspector.annotationColor = selected->color;
        m_editor.timelineContext().state().inspector.annotationLineWidth = selected->lineWidth;
        m_editor.saveThroughSaveChain();
        m_editor.announceChange(EditorChange::timeline | EditorChange::look);
        showSavedOrNotToast(kAppliedCaptionToAll, kCaptionToAllNotSaved);
        return;
    }
    QSet<QUuid> owners;
    for (const TimelineOwnedAnnotation& owned :
         timelineOwnedAnnotations(m_editor.timelineContext()))
        if (annotationToolFromRawValue(owned.annotation.toolRawValue) == selected->tool)
            owners.insert(owned.ownerScreenClipID);
    const CaptionLayout layout = captionLayout(m_editor.timelineContext());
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
            // Always finds one, because the source was collected from this same list.
            const auto first = std::ranges::find_if(list, [&](const EditorAnnotation& a) {
                return a.isCaption() && a.sourceClipID == source;
            });
            // model refers into list, and the list is moved in the call below. Moving a vector
            // keeps its elements where they are, so the reference holds while the arguments are
            // built, in whichever order that happens; after the assignment it must not be used.
            const EditorAnnotation& model =
                templateCaption != list.end() ? *templateCaption : *first;
            // Puts back what the plain copy took from the captions: after a left-aligned text was
            // applied to all layers, for example, this sets them to centred again.
            list = applyingCaptionStyle(captionStyle(serializeAnnotation(model)), std::move(list),
                                        source, layout);
        }
    };
    if (!restyleOwnerAnnotations(owners, restyle))
        return;
    m_editor.announceChange(EditorChange::timeline | EditorChange::look);
    showSavedOrNotToast(kAppliedToAll, kStyleToAllNotSaved);
}

void CaptionsController::resetSelectedAnnotationToDefaults()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    using D = TextAnnotationDefaults;
    const auto selected = m_editor.timelineContext().selectedAnnotation();
    if (!selected || selected->tool == EditorTool::select ||
        std::ranges::find(m_editor.state().annotations, selected->id, &EditorAnnotation::id) ==
            m_editor.state().annotations.end())
        return;
    // Defaults are written into a copy, which later replaces the original by ID, so fields not
    // named below, such as ID, geometry and source, stay as they were.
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
        // A scratch annotation: only its line height, alignment and box width are taken over, and
        // the width stays as constructed when the default style fits its text.
        EditorAnnotation fresh;
        writeDefaultTextLayoutFields(fresh, resolvedCaptionStyle(std::nullopt));
        writeCaptionStyleFields(a, resolvedCaptionStyle(std::nullopt));
        // Replaces the line height writeCaptionStyleFields has just written, so this has to come
        // after it.
        a.lineHeightMultiple = fresh.lineHeightMultiple;
        a.textAlignmentRawValue = fresh.textAlignmentRawValue;
        a.textContainerHorizontalAlignmentRawValue = fresh.textContainerHorizontalAlignmentRawValue;
        a.textContainerVerticalAlignmentRawValue = fresh.textContainerVerticalAlignmentRawValue;
        a.textBoxWidthNormalized = fresh.textBoxWidthNormalized;
        a.textBoxHeightNormalized.reset();
        a.textBottomMargin = a.isCaption() ? D::captionBottomMargin : D::textBottomMargin;
        a.textBottomMarginAnchorRawValue =
            rawValue(a.isCaption() ? D::captionBottomMarginAnchor : D::textBottomMarginAnchor);
        // A stored anchor would win over measuring when the anchor is next shared, so this
        // caption's old one has to go for its box to be measured afresh.
        a.textBottomAnchorNormalized.reset();
        // The style fields written above include content offsets; clearing them here leaves none
        // on the copy.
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
        // Set after the colour is assigned, which would otherwise bring back the alpha of the base
        // colour.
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
    // From here on for every tool: the annotation goes back to having no animation of its own,
    // word timings included.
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
    EditorChangeScope scope(m_editor);
    QSet<QUuid> owners;
    if (const auto owner = m_editor.timelineContext().ownerScreenClipID())
        owners.insert(*owner);
    const bool caption = a.isCaption() && a.sourceClipID;
    // Taken from the reset copy, not the selection, so the other captions of the source receive
    // the defaults too.
    const CaptionStyleSettings style = captionStyle(serializeAnnotation(a));
    if (caption)
        for (const TimelineClip& clip :
             captionOwnerScreenClips(m_editor.timelineContext(), *a.sourceClipID))
            owners.insert(clip.id);
    const CaptionLayout layout = captionLayout(m_editor.timelineContext());
    // The replacement goes first, so that when this is the first caption of its source the shared
    // bottom anchor is derived from its reset state. In a segment that lacks the ID only the
    // captions are restyled.
    const auto reset = [&](const QUuid&, std::vector<EditorAnnotation>& list) {
        if (const auto found = std::ranges::find(list, a.id, &EditorAnnotation::id);
            found != list.end())
            *found = a;
        // Every caption of the source, in every segment, takes the reset style.
        if (caption)
            list = applyingCaptionStyle(style, std::move(list), *a.sourceClipID, layout);
    };
    // Passed on to restyleOwnerAnnotations, which calls it once its undo entry is taken; it writes
    // straight into the live timeline, so calling it earlier would leave the source clip's change
    // out of undo. For anything but a caption with a source it reports no change.
    const auto resetSource = [&] {
        if (!caption)
            return false;
        const EditorTimelineState& state = m_editor.timelineContext().state();
        const ZelEditorState fallback = state.currentProjectBaselineEditorState
                                            ? *state.currentProjectBaselineEditorState
                                            : m_editor.timelineContext().currentEditorState();
        return updateCaptionStyle(style, *a.sourceClipID,
                                  m_editor.timelineContext().state().editorTimeline, fallback,
                                  state.canvasRatioRawValue());
    };
    // The inspector shows the reset annotation before the one save takes the look; a reset
    // that changes nothing leaves the values the inspector already shows.
    m_editor.timelineContext().state().inspector.annotationColor = a.color;
    m_editor.timelineContext().state().inspector.annotationLineWidth = a.lineWidth;
    if (a.tool == EditorTool::html)
        m_editor.timelineContext().state().inspector.htmlAnnotationContent = *a.htmlContent;
    // False means the lists and the source's look already held the defaults, so no undo step,
    // announcement or toast follows.
    if (!restyleOwnerAnnotations(owners, reset, resetSource))
        return;
    m_editor.announceChange(EditorChange::timeline | EditorChange::look);
    showSavedOrNotToast(kAnnotationReset, kResetNotSaved);
}

} // namespace frambolt
