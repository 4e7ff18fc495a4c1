#pragma once

// What a look edit may change of the editor's state: the working look of the segment being
// edited, its background presets, tools, inspector controls, zoom, the project's canvas ratio
// and the live annotations. Handed to the change of FramboltEditorView::commitLook, which
// records the undo step and saves once the change returns.
//
// Thread contract: main thread only; valid for the length of the commit.

#include "editor/model/editor_view_state.h"

namespace frambolt {

class EditorLookEdit {
public:
    explicit EditorLookEdit(EditorViewState& state) : m_state(state) {}

    SegmentLookState& look() { return m_state.look; }
    BackgroundPresetState& backgroundPresets() { return m_state.backgroundPresets; }
    AnnotationToolState& tools() { return m_state.tools; }
    AnnotationInspectorControls& inspector() { return m_state.inspector; }
    // The zoom keyframes and the one selected; asking for them counts as changing them.
    ZoomKeyframeEditor& zoom()
    {
        m_timelineShownChanged = true;
        return m_state.zoom;
    }
    EditorCanvasRatio& canvasRatio() { return m_state.canvasRatio; }
    // The live annotations; asking for them counts as changing them.
    std::vector<EditorAnnotation>& annotations()
    {
        m_annotationsChanged = true;
        m_timelineShownChanged = true;
        return m_state.annotations;
    }

    bool annotationsChanged() const { return m_annotationsChanged; }
    // Whether the edit changed what the timeline draws from the look: the annotations' items
    // and the zoom cues of the segment on show.
    bool timelineShownChanged() const { return m_timelineShownChanged; }

private:
    EditorViewState& m_state;
    bool m_annotationsChanged = false;
    bool m_timelineShownChanged = false;
};

} // namespace frambolt
