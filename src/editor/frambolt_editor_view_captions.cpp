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
const QString kCaptionToAllNotSaved =
    QStringLiteral("Could not save the caption style applied to all layers");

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
    if (!selected || annotationStyleApplicationTargetCount(*selected) < 2)
        return;
    const auto toast = [this](const QString& message) {
        if (m_layerDeletionHooks.showToast)
            m_layerDeletionHooks.showToast(message, kToastSeconds);
    };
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
        toast(m_document->saveStatus().saved ? kAppliedCaptionToAll : kCaptionToAllNotSaved);
        return;
    }
    commitLook([&](EditorLookEdit& edit) {
        auto& list = edit.annotations();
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
            const EditorAnnotation& model =
                templateCaption != list.end() ? *templateCaption : *first;
            list = applyingCaptionStyle(captionStyle(serializeAnnotation(model)), std::move(list),
                                        source, layout);
        }
    });
    toast(kAppliedToAll);
}

} // namespace frambolt
