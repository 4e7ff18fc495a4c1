#pragma once

// How the inspector's bindings change the editor. Every setter finds its target again by ID
// (the selected annotation, the selected camera clip), changes a copy and hands it back
// through the commit core; a copy that comes back equal records and saves nothing.
//
// Annotation edits go through commitLook (the look tracker's undo step and save). Edits of
// the timeline (a camera clip's look, a caption style carried to its source) push one
// timeline undo step and save. While a gesture runs (a slider drag) either kind lands as one
// undo step, pushed by its first change, and one save when it ends.
//
// Thread contract: main thread only.

#include "editor/model/canvas/editor_annotation.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_writer.h"
#include "editor/model/bindings/editor_pane_bindings.h"

#include <QColor>
#include <QSizeF>

#include <functional>
#include <optional>

namespace frambolt {

// A colour from a control as it is stored: its sRGB components and `alpha`, each limited to
// 0…1.
RGBAColorData storedBindingColour(const QColor& colour, double alpha);

class BindingCommits {
public:
    // The groups the inspector bindings own: the inspector's tabs and the text colour wells.
    struct Writers {
        EditorStateWriter<InspectorTabState> inspectorTabs;
        EditorStateWriter<TextColourPickerState> textColourPickers;
    };

    BindingCommits(EditorCommitPort& editor, Writers writers);

    EditorCommitPort& editor() { return m_editor; }
    EditorStateWriter<InspectorTabState>& inspectorTabs() { return m_writers.inspectorTabs; }
    EditorStateWriter<TextColourPickerState>& textColourPickers()
    {
        return m_writers.textColourPickers;
    }
    const EditorViewState& state() const { return m_editor.state(); }

    // The selected annotation of the live list (first of its ID); none without a selection or
    // when the ID is no longer in the list.
    const EditorAnnotation* selectedAnnotation() const;
    // The same, only when its geometry is text.
    const EditorAnnotation* selectedTextAnnotation() const;

    // The plain edit: `change` runs on a copy of the selected annotation and the copy goes
    // back through commitLook, with `alongside` given the same edit and the stored copy.
    // False (nothing recorded, nothing saved) without a selection or when the copy is
    // unchanged.
    using AlongsideChange = std::function<void(EditorLookEdit&, const EditorAnnotation&)>;
    bool editSelectedAnnotation(const std::function<void(EditorAnnotation&)>& change,
                                const AlongsideChange& alongside = {});

    // A timeline edit: `apply` changes the working timeline and saves when told to. The
    // timeline as it was is pushed as an undo step first (once per gesture).
    void commitTimelineEdit(const std::function<void(bool save)>& apply);

    // Gesture brackets (see EditorBinding); nested brackets count.
    void beginGesture();
    void endGesture();
    bool isGestureActive() const { return m_gestureDepth > 0; }

    // `binding` with this editor's gesture brackets.
    template <class T>
    EditorBinding<T> continuous(EditorBinding<T> binding)
    {
        binding.beginGesture = [this] { beginGesture(); };
        binding.endGesture = [this] { endGesture(); };
        return binding;
    }

    // The size a text box measures at the preview's media size (1920 × 1080 without a live
    // preview), scale 1, with the active word of `timelineTime`.
    QSizeF measuredTextBox(const EditorAnnotation& annotation,
                           std::optional<double> timelineTime) const;
    // The live preview's media size, else 1920 × 1080.
    QSizeF effectivePreviewMediaSize() const;
    // The reference canvas of the project's ratio (1080 high).
    QSizeF referenceCanvasSize() const;

private:
    EditorCommitPort& m_editor;
    Writers m_writers;
    int m_gestureDepth = 0;
    bool m_gestureTimelineStepPushed = false;
    bool m_gestureTimelineSaveOwed = false;
};

} // namespace frambolt
