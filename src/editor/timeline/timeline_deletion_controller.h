#pragma once

// Deleting from the timeline: the focused item, a screen layer (confirmed when others depend
// on it), a camera or audio clip, an annotation layer or the selected zoom keyframe.
//
// The confirmation, toast and log line of deleting are hooks the window showing the editor
// sets; each command runs in a change scope, records its undo step and its save.
//
// Thread contract: main thread only.

#include "editor/clips/layer_deletion.h"
#include "editor/editor_commit_port.h"
#include "editor/timeline/timeline_links.h"

namespace frambolt {

class TimelineDeletionController : public TimelineLayerRemoval {
public:
    explicit TimelineDeletionController(EditorCommitPort& editor) : m_editor(editor) {}

    void removeFocusedItem() override;
    bool removeScreenClip(const QUuid& clipID, bool confirmDependents) override;
    void removeSelectedZoomKeyframe() override;
    void removeSelectedCameraClip() override;
    void removeSelectedAudioClip();
    void removeAnnotationTimelineLayer(const QUuid& annotationID) override;
    // Confirmation (unset: the warning dialog), toast and log line of deleting; the toast is
    // the editor's own toast too.
    void setLayerDeletionHooks(LayerDeletionHooks hooks);
    const LayerDeletionHooks& layerDeletionHooks() const { return m_layerDeletionHooks; }

private:
    TimelineEditingContext& context() const { return m_editor.timelineContext(); }

    EditorCommitPort& m_editor;
    LayerDeletionHooks m_layerDeletionHooks;
};

} // namespace frambolt
