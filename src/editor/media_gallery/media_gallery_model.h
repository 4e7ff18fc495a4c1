#pragma once

// One editor window's picture of the shared media library and the drawer's commands on it:
// the listing (walked off the main thread, the latest request winning), the filter, search and
// page, the status line, favourites (the process-wide store), thumbnails, deletion to the
// Trash (off the main thread) and adding an item to the timeline. The drawer widgets read it
// and call its commands; `changed` tells them to redraw.
//
// Thread contract: main thread only.

#include "editor/model/media_gallery/media_gallery_listing.h"
#include "editor/media_gallery/media_gallery_links.h"
#include "editor/media_gallery/media_gallery_scanner.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

class MediaGalleryThumbnails;

struct MediaGalleryState {
    std::vector<MediaGalleryItem> items; // the last scan, newest first
    QSet<QString> favoriteItemIDs;       // standardized paths
    MediaGalleryFilter filter = MediaGalleryFilter::all;
    QString searchQuery;
    int currentPageIndex = 0; // may lie outside the pages: readers clamp it
    std::optional<QString> statusMessage;
    bool statusIsError = false;
};

class MediaGalleryModel : public QObject,
                          public MediaGalleryLibrary,
                          public MediaGalleryPreviewSource {
    Q_OBJECT
public:
    // What the model needs of its editor.
    struct Hooks {
        // Prepares the library folder for use. It runs on a worker thread and does the disk
        // work only (creating and tidying the folder); what it returns runs on the main thread
        // afterwards and gives the folder, none when it cannot be prepared.
        std::function<std::function<std::optional<QString>()>()> prepareLibrary;
        std::function<void(const QString& line)> log; // without "Editor: "
        std::function<void(const std::vector<QUrl>& urls)> appendScreenMedia;
        std::function<void(const std::vector<QUrl>& urls)> appendStandaloneAudioClips;
        // Sheets showing a deleted item close (an optimisation that runs keeps its sheet).
        std::function<void(const QString& id)> closeSheetsShowing;
        // The preview sheet opens on previewItem().
        std::function<void()> presentPreview;
    };

    explicit MediaGalleryModel(Hooks hooks, QObject* parent = nullptr);
    ~MediaGalleryModel() override;

    const MediaGalleryState& state() const { return m_state; }
    const std::vector<MediaGalleryItem>& libraryItems() const override { return m_state.items; }
    MediaGalleryThumbnails& thumbnails() { return *m_thumbnails; }

    // --- what the drawer shows ---
    const std::vector<MediaGalleryItem>& filteredItems() const;
    std::vector<MediaGalleryItem> pageItems() const;
    int pageCount() const;
    int clampedPage() const;
    QString visibleRangeText() const;
    QString totalSizeText() const;
    QString pageText() const;
    MediaGalleryListing::EmptyState emptyState() const;
    bool isFavorite(const QString& id) const { return m_state.favoriteItemIDs.contains(id); }

    // --- commands ---
    // Prepares and rescans the library off the main thread; the listing arrives later
    // (`changed`).
    void reload() override;
    bool isReloading() const;
    void setFilter(MediaGalleryFilter filter);
    void setSearchQuery(const QString& query); // back to the first page
    void setCurrentPageIndex(int index);
    void showPreviousPage();
    void showNextPage();
    void setStatus(const std::optional<QString>& message, bool isError);
    void toggleFavorite(const MediaGalleryItem& item);
    // Moves the file to the Trash off the main thread, then forgets the item and rescans.
    void deleteItem(const MediaGalleryItem& item);
    bool isDeleting() const { return m_deletions > 0; }
    // The card's preview: the item of the preview sheet, which opens.
    void presentPreview(const MediaGalleryItem& item) override;
    const std::optional<MediaGalleryItem>& previewItem() const override { return m_previewItem; }
    // A picture or movie becomes a screen clip, a sound an audio clip; JSON adds nothing.
    void addToTimeline(const MediaGalleryItem& item) override;
    void followScans(QObject* receiver, std::function<void()> follower) override
    {
        connect(this, &MediaGalleryModel::scanned, receiver, std::move(follower));
    }

signals:
    void changed();
    // A scan ended (found files, or failed): what was read of the library's files before may
    // be stale, since a file may have been replaced on disk meanwhile. Sent before `changed`.
    void scanned();

private:
    void finishPreparation(const std::optional<QString>& root);
    void applyScan(const std::expected<MediaGalleryScanResult, MediaGalleryScanError>& result);
    void finishDeletion(const MediaGalleryItem& item, const std::optional<QString>& error);
    void invalidateFilter();
    void log(const QString& line);

    Hooks m_hooks;
    MediaGalleryState m_state;
    QSet<QString> m_itemIDs;          // ids of m_state.items
    std::vector<QString> m_fileNames; // file names of m_state.items, for the search
    MediaGalleryScanner* m_scanner = nullptr;
    std::unique_ptr<MediaGalleryThumbnails> m_thumbnails;
    mutable std::optional<std::vector<MediaGalleryItem>> m_filtered; // derived, dropped on change
    std::optional<MediaGalleryItem> m_previewItem;
    int m_deletions = 0;
    bool m_preparing = false; // the library folder is being prepared for a walk
    std::shared_ptr<OwnerMailbox> m_mailbox;
};

} // namespace frambolt
