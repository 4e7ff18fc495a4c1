#pragma once

// What other controllers call on the media library, one narrow interface per use: the cover's
// pictures (its items read, one previewed, the listing reloaded) and the preview sheet's item
// (the one chosen, added to the timeline, and the scans it follows). MediaGalleryModel implements
// both.
//
// Thread contract: main thread only.

#include "editor/model/media_gallery/media_gallery_listing.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class MediaGalleryLibrary {
public:
    // The last scan, newest first.
    virtual const std::vector<MediaGalleryItem>& libraryItems() const = 0;
    // The item of the preview sheet, which opens.
    virtual void presentPreview(const MediaGalleryItem& item) = 0;
    // Rescans the library off the main thread; the listing arrives later.
    virtual void reload() = 0;

protected:
    ~MediaGalleryLibrary() = default;
};

class MediaGalleryPreviewSource {
public:
    virtual const std::optional<MediaGalleryItem>& previewItem() const = 0;
    // `follower` runs after every scan (whoever asked for it) while `receiver` lives.
    virtual void followScans(QObject* receiver, std::function<void()> follower) = 0;
    // A picture or movie becomes a screen clip, a sound an audio clip; JSON adds nothing.
    virtual void addToTimeline(const MediaGalleryItem& item) = 0;

protected:
    ~MediaGalleryPreviewSource() = default;
};

} // namespace frambolt
