/*
 * Rebuilds the JSON draft of the word-timing editor from the selected annotation and reports
 * whether anything visible changed.
 */
#include "editor/model/captions/word_timing_draft.h"

#include "render/text/text_word_timing.h"

namespace frambolt {

bool refreshSelectedAnnotationWordTimingJSONDraft(WordTimingDraftState& tasks,
                                                  const EditorAnnotation* selected, bool force)
{
    // Read before the reset below, so that clearing an old error counts as a change.
    const bool hadError = tasks.annotationWordTimingJSONErrorMessage.has_value();
    tasks.annotationWordTimingJSONErrorMessage.reset();
    if (!force && !tasks.isAnnotationWordTimingJSONEditorExpanded)
        return hadError;

    QString draft = QStringLiteral("[]");
    if (selected)
        if (const auto* text = selected->geometry.asText())
            draft = encodedWordAnimationJSONString(
                resolvedWordAnimationTimings(serializeAnnotation(*selected), text->value));
    // Compared before the move, which leaves draft in an unspecified state.
    const bool draftChanged = draft != tasks.annotationWordTimingJSONDraft;
    tasks.annotationWordTimingJSONDraft = std::move(draft);
    return hadError || draftChanged;
}

} // namespace frambolt
