#pragma once

// The editor's working list of annotations for the segment being edited (the `annotations` of
// the editor's state, which this binding refers to), bound to the segment look: loading a look
// decodes its readable records, and writing the list back puts every record this build cannot read
// where it was, so such records survive any edit.

#include "editor/model/canvas/editor_annotation.h"
#include "editor/look/segment_editor_state.h"

#include <functional>
#include <vector>

namespace frambolt {

// Main thread only.
class EditorAnnotationList : public AnnotationListBinding {
public:
    // What decoding needs of the live preview and the text layout; unset: no preview size
    // and text boxes that count as 0 high.
    using LayoutProvider = std::function<AnnotationLayoutContext()>;

    // `list` outlives the binding.
    explicit EditorAnnotationList(std::vector<EditorAnnotation>& list, LayoutProvider layout = {});

    void loadAnnotations(const ZelEditorState& state) override;
    std::vector<ZelAnnotation> serializedAnnotations() const override;

    std::vector<EditorAnnotation>& annotations() { return m_list; }
    const std::vector<EditorAnnotation>& annotations() const { return m_list; }

private:
    LayoutProvider m_layout;
    std::vector<EditorAnnotation>& m_list;
    std::vector<ZelAnnotation> m_loaded; // the stored list of the look last loaded
};

} // namespace frambolt
