#pragma once

// What other controllers call on the workspace, one narrow interface per use: the media
// library's preview sheet and the hooks by which the workspace reaches the preview back, the
// sheets the imports show, the panels the project commands open or close, and the keys'
// workspace commands. WorkspaceController implements them all.
//
// Thread contract: main thread only.

#include "editor/model/bindings/editor_pane_bindings.h"
#include "render/editor_options.h"

#include <functional>

namespace frambolt {

class MediaGalleryPreviewSheet {
public:
    // Whether an item is chosen for the sheet.
    virtual bool hasMediaGalleryPreviewItem() const = 0;
    virtual void dismissMediaGalleryPreview() = 0;
    virtual const MediaGalleryPreviewTransportState& mediaGalleryPreviewTransport() const = 0;
    virtual void
    setMediaGalleryPreviewTransport(const MediaGalleryPreviewTransportState& transport) = 0;

protected:
    ~MediaGalleryPreviewSheet() = default;
};

// Set by the preview while it lives, cleared (unset) when it goes.
class MediaGalleryPreviewHooks {
public:
    // Runs when the sheet's item or visibility changed.
    virtual void setMediaGalleryPreviewFollower(std::function<void()> follower) = 0;
    // The playing item's length in seconds as its player resolved it.
    virtual void setMediaGalleryPreviewResolvedDuration(std::function<double()> duration) = 0;

protected:
    ~MediaGalleryPreviewHooks() = default;
};

// The media library's sheets while files come in or are optimised.
class MediaImportSheets {
public:
    virtual void setMediaGalleryPreviewShown(bool shown) = 0;
    virtual void setMediaGalleryOptimizationShown(bool shown) = 0;
    // Closes the optimisation modal, unless its optimisation runs.
    virtual void dismissMediaGalleryOptimization() = 0;
    virtual void setOptimizingMedia(bool optimizing) = 0;

protected:
    ~MediaImportSheets() = default;
};

// The export options sheet, closed once an export starts.
class ExportOptionsSheet {
public:
    virtual void setShowExportOptions(bool shown) = 0;

protected:
    ~ExportOptionsSheet() = default;
};

// The project-JSON window, opened for an assistant proposal under review.
class CodeModeWindowPresenter {
public:
    virtual void setCodeModeWindowPresented(bool presented) = 0;

protected:
    ~CodeModeWindowPresenter() = default;
};

// The workspace's commands of the keyboard: Escape and the tool keys.
class KeyboardWorkspace {
public:
    virtual void handleEscape() = 0;
    virtual void setActiveTool(EditorTool tool) = 0;

protected:
    ~KeyboardWorkspace() = default;
};

} // namespace frambolt
