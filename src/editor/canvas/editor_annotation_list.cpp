/*
 * Decodes a look's annotations into the editor's list and encodes them back, using the stored
 * records remembered at the last load.
 */
#include "editor/canvas/editor_annotation_list.h"

#include "core/main_thread_check.h"

namespace frambolt {

EditorAnnotationList::EditorAnnotationList(std::vector<EditorAnnotation>& list,
                                           LayoutProvider layout)
    : m_layout(std::move(layout)), m_list(list)
{
}

void EditorAnnotationList::loadAnnotations(const ZelEditorState& state)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_list = editorAnnotations(state, m_layout ? m_layout() : AnnotationLayoutContext{});
    // Keeps the stored records unfiltered, because serializedAnnotations needs them to put
    // unreadable ones back.
    m_loaded = state.annotations;
}

std::vector<ZelAnnotation> EditorAnnotationList::serializedAnnotations() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return keepingUnreadableAnnotations(serializeAnnotations(m_list), m_loaded);
}

} // namespace frambolt
