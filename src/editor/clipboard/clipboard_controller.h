#pragma once

// The layer clipboard of one editor window: copying, cutting and pasting screen, camera and
// audio clips, annotations and zoom keyframes as encoded layer documents.
//
// The clipboard (unset: the system clipboard) and the toast of refused pastes are this
// controller's; the layers themselves are the editor's state, changed through the commit
// port, and a cut deletes through the timeline's own delete commands. Each paste is one undo
// step and one save.
//
// Thread contract: main thread only.

#include "editor/clipboard/clipboard_links.h"
#include "editor/editor_commit_port.h"
#include "editor/timeline/timeline_links.h"
#include "editor/clipboard/editor_layer_clipboard.h"
#include "editor/model/clipboard/editor_layer_clipboard_payload.h"
#include "editor/editing_context/timeline_owned_annotations.h"

#include <functional>
#include <memory>

namespace frambolt {

class ClipboardController : public LayerPasteboard {
public:
    ClipboardController(EditorCommitPort& editor, TimelineLayerRemoval& removal);

    // Copies (and with `cut` then deletes) a layer; true when the clipboard took the document.
    // A cut whose deletion is refused keeps the layer and still reports the copy.
    bool copySelectedZoomKeyframeToPasteboard(bool cut);
    bool copyScreenClipToPasteboard(const QUuid& clipID, bool cut);
    bool copyCameraClipToPasteboard(const TimelineClip& clip, bool cut);
    bool copyAudioClipToPasteboard(const QUuid& clipID, bool cut);
    bool copyAnnotationToPasteboard(const TimelineOwnedAnnotation& item, bool cut);
    // The copy and cut commands: the selected zoom keyframe, else screen clip, camera clip,
    // audio clip or annotation.
    bool copyFocusedLayerToPasteboard(bool cut) override;
    // The paste command: the layer on the clipboard, else `pasteMedia` when given. When
    // nothing was pasted and the clipboard held a layer that could not be read, a toast says
    // why. True when something was pasted.
    bool pasteFocusedLayerFromPasteboard(const std::function<bool()>& pasteMedia = {}) override;
    // The pastes by kind; each is one undo step and one save, false when nothing changed.
    bool pasteScreenLayer(const EditorLayerPasteboardPayload& payload);
    bool pasteCameraLayer(const EditorLayerPasteboardPayload& payload);
    bool pasteAudioLayer(const EditorLayerPasteboardPayload& payload);
    bool pasteAnnotationLayer(const EditorLayerPasteboardPayload& payload);
    bool pasteZoomKeyframe(const EditorLayerPasteboardPayload& payload);
    // The clipboard used (unset: the system clipboard) and the toast of refused pastes.
    void setLayerClipboard(std::shared_ptr<LayerClipboard> clipboard);
    void setLayerClipboardToast(std::function<void(const QString& message, double seconds)> toast);

private:
    TimelineEditingContext& context() const { return m_editor.timelineContext(); }
    LayerClipboard& layerClipboard();
    bool writeLayerPasteboardPayload(const EditorLayerPasteboardPayload& payload);

    EditorCommitPort& m_editor;
    TimelineLayerRemoval& m_removal;
    std::shared_ptr<LayerClipboard> m_layerClipboard;
    std::function<void(const QString&, double)> m_layerClipboardToast;
};

} // namespace frambolt
