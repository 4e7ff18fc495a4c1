#pragma once

// What the media library's preview controller calls on the workspace: the preview sheet it
// plays in, and the hooks by which the workspace reaches the preview back.
// WorkspaceController implements both.
//
// Thread contract: main thread only.

#include "editor/model/bindings/editor_pane_bindings.h"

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

} // namespace frambolt
