/*
 * Carries inspector edits into the editor and groups those of one gesture. Look edits compare a
 * changed copy with the live annotation before committing; timeline edits push the undo entry
 * themselves and then apply the change. The gesture depth and two flags tie these together: the
 * first timeline edit of a drag pushes the entry, and the outermost endGesture does the owed save,
 * so begin and end calls must pair up.
 */
#include "editor/bindings/binding_commits.h"

#include "editor/clips/screen_track_commit.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "render/text/text_box_measure.h"

#include <algorithm>
#include <utility>

namespace frambolt {

RGBAColorData storedBindingColour(const QColor& colour, double alpha)
{
    // Converted first because a colour may be held in another model, such as HSV. Components
    // outside the range are cut, so an alpha of 1.3 is stored as 1.
    const QColor rgb = colour.toRgb();
    const auto limited = [](double value) { return std::clamp(value, 0.0, 1.0); };
    return {limited(rgb.redF()), limited(rgb.greenF()), limited(rgb.blueF()), limited(alpha)};
}

BindingCommits::BindingCommits(EditorCommitPort& editor, Writers writers)
    : m_editor(editor), m_writers(std::move(writers))
{
}

const EditorAnnotation* BindingCommits::selectedAnnotation() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& id = state().selection.selectedAnnotationID;
    if (!id)
        return nullptr;
    const auto& list = state().annotations;
    const auto it = std::ranges::find(list, *id, &EditorAnnotation::id);
    return it == list.end() ? nullptr : &*it;
}

const EditorAnnotation* BindingCommits::selectedTextAnnotation() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorAnnotation* annotation = selectedAnnotation();
    return annotation && annotation->geometry.asText() ? annotation : nullptr;
}

bool BindingCommits::editSelectedAnnotation(const std::function<void(EditorAnnotation&)>& change,
                                            const AlongsideChange& alongside)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorAnnotation* selected = selectedAnnotation();
    if (!selected)
        return false;
    // Working on a copy allows the comparison below and leaves the live list untouched until the
    // commit.
    EditorAnnotation copy = *selected;
    change(copy);
    if (copy == *selected)
        return false;
    // Taken before the lambda moves the copy away; the target is then found again in the edit's
    // own list.
    const QUuid id = copy.id;
    m_editor.commitLook([&](EditorLookEdit& edit) {
        auto& list = edit.annotations();
        const auto it = std::ranges::find(list, id, &EditorAnnotation::id);
        if (it == list.end())
            return;
        *it = std::move(copy);
        if (alongside)
            alongside(edit, *it);
    });
    return true;
}

void BindingCommits::commitTimelineEdit(const std::function<void(bool save)>& apply)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    TimelineEditingContext& context = m_editor.timelineContext();
    // Must come before apply, since it records the timeline as it was. Thirty changes in one drag
    // push one entry; thirty separate calls push thirty.
    if (!isGestureActive() || !m_gestureTimelineStepPushed)
        pushTimelineUndoEntry(context);
    if (isGestureActive()) {
        m_gestureTimelineStepPushed = true;
        m_gestureTimelineSaveOwed = true;
    }
    // During a gesture the edit is told not to save, and endGesture pays that debt once.
    apply(!isGestureActive());
    m_editor.timelineEditDidChange();
}

void BindingCommits::beginGesture()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Only the outermost bracket resets the flags; the tracker hears of every bracket, so its own
    // count stays balanced.
    if (m_gestureDepth++ == 0) {
        m_gestureTimelineStepPushed = false;
        m_gestureTimelineSaveOwed = false;
    }
    m_editor.timelineContext().tracker().beginGesture();
}

void BindingCommits::endGesture()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // An end without a begin is ignored and does not reach the tracker.
    if (m_gestureDepth == 0)
        return;
    EditorChangeScope scope(m_editor);
    if (--m_gestureDepth == 0) {
        m_gestureTimelineStepPushed = false;
        if (std::exchange(m_gestureTimelineSaveOwed, false))
            m_editor.saveThroughSaveChain();
    }
    m_editor.timelineContext().tracker().endGesture();
}

QSizeF BindingCommits::effectivePreviewMediaSize() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto size = m_editor.timelineContext().annotationLayout().previewMediaSize;
    // A preview of 1 or less in either direction counts as no preview, so 0 × 0 gives the
    // fallback.
    if (size && size->width() > 1 && size->height() > 1)
        return *size;
    return {1920, 1080};
}

QSizeF BindingCommits::referenceCanvasSize() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return annotationReferenceSize(state().canvasRatioRawValue());
}

QSizeF BindingCommits::measuredTextBox(const EditorAnnotation& annotation,
                                       std::optional<double> timelineTime) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto* text = annotation.geometry.asText();
    const QString value = text ? text->value : QString();
    const QSizeF media = effectivePreviewMediaSize();
    // An injected measure takes precedence and receives no timeline time; only the fallback below
    // uses it.
    if (const auto& measure = m_editor.timelineContext().services().measureTextBox)
        return measure(annotation, value, media, 1);
    return resolvedTextBoxSize(serializeAnnotation(annotation), value, media, 1, timelineTime, {});
}

} // namespace frambolt
