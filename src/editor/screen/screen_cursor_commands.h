#pragma once

// The screen layer's Cursor tab over the segment's working look: the recording's trace of the
// selected clip, the style and size bindings, the motion blur switch, the preview tile choice,
// the return to the recording's settings, and the custom pictures (a variant per pointer kind
// and one shared picture) copied into the media library.
//
// Every change goes through commitLook (one undo step, one save); a picture's outcome, good or
// bad, is the editor's alert message, set in the same change.
//
// Thread contract: main thread only. Choosing a picture copies one file of at most 10 MiB on
// the calling thread, as the modal dialog before it does.

#include "capture/capture_options.h"
#include "core/cursor_kind.h"
#include "editor/model/bindings/editor_pane_bindings.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_writer.h"
#include "project/mouse_trace_file.h"
#include "project/timeline_model.h"

#include <QUrl>

#include <optional>

namespace frambolt {

class ScreenCursorCommands {
public:
    // `preview`: which cursor the tab previews, the group these commands own.
    ScreenCursorCommands(EditorCommitPort& editor,
                         EditorStateWriter<ScreenCursorPreviewState> preview);

    // The selected screen clip's trace (read once per file and process); none without a
    // selected clip, a sidecar or a readable trace.
    std::optional<MouseTraceFile> selectedClipTrace() const;

    EditorBinding<bool> motionBlurBinding();
    // Reads the style in effect; writing always stores the style's raw value.
    EditorBinding<RecordingCursorStyle> styleBinding();
    // Reads the size in effect; writing stores the quantised percent ("235%").
    EditorBinding<double> sizePercentBinding();
    // Clears the style, size, shared picture and every variant in one change.
    void resetToRecordingDefaults();
    void selectPreviewKind(MouseTraceCursorKind kind);

    // `chosen` is the file the dialog returned: checked and copied into the media library,
    // then the kind's variant (or, without a kind, the shared picture) with the style Custom.
    // A refusal changes nothing but the alert. Nothing happens without a selected screen clip.
    void setCustomImage(std::optional<MouseTraceCursorKind> kind, const QUrl& chosen);
    void clearVariant(MouseTraceCursorKind kind);
    void clearSharedImage();
    // Where the dialog opens: the stored picture's folder (the kind's, else the shared one),
    // else the library's image folder, else the clip's folder.
    QUrl dialogStartFolder(std::optional<MouseTraceCursorKind> kind) const;

private:
    EditorCommitPort& m_editor;
    EditorStateWriter<ScreenCursorPreviewState> m_cursorPreview;
};

} // namespace frambolt
