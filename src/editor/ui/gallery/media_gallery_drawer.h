#pragma once

// The media library drawer over the editor's workspace: a header with the status line and the
// close button; the filter buttons, the search field and Refresh, Open Media Folder and Add
// Files; one page of cards (or the empty state); and a footer with the range, the total size,
// the page buttons and "Shared across all projects". The whole drawer takes dropped files into
// the library. It shows the editor's MediaGalleryModel and calls its commands.
//
// Thread contract: main thread only.

#include "editor/ui/gallery/cached_widget_painting.h"
#include "project/media_gallery_rules.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QMimeData;
class QStackedWidget;

namespace frambolt {

class EditorReadPort;
class ImportController;
class WorkspaceController;
class MediaGalleryCardView;
class MediaGalleryModel;
class MediaGallerySymbolButton;

class MediaGalleryDrawer : public QWidget {
    Q_OBJECT
public:
    MediaGalleryDrawer(const EditorReadPort& reads, ImportController& imports,
                       WorkspaceController& workspace, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {640, 640}; }

    MediaGalleryCardView& cardView() const { return *m_cards; }
    // Whether a drop of `data` would be taken (files or content the library holds).
    static bool acceptsDrop(const QMimeData& data);
    // The drop: its files are imported into the library; false when it offers none.
    bool handleDrop(const QMimeData& data);
    // Asks before moving the item's file to the Trash.
    void confirmDeletion(const MediaGalleryItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildTools();
    QWidget* buildContent();
    QWidget* buildFooter();
    void refresh();
    void pickAndImportFiles();
    void openLibraryFolder();
    void closeAfterDragStarts();

    ImportController& m_imports;
    WorkspaceController& m_workspace;
    MediaGalleryModel& m_model;
    QLabel* m_status = nullptr;
    std::vector<std::pair<int, MediaGallerySymbolButton*>> m_filterButtons;
    QLineEdit* m_search = nullptr;
    MediaGallerySymbolButton* m_clearSearch = nullptr;
    QStackedWidget* m_contentStack = nullptr;
    MediaGalleryCardView* m_cards = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyMessage = nullptr;
    QWidget* m_dropOverlay = nullptr;
    QWidget* m_contentArea = nullptr;
    QLabel* m_range = nullptr;
    QLabel* m_size = nullptr;
    QWidget* m_pagination = nullptr;
    MediaGallerySymbolButton* m_previous = nullptr;
    MediaGallerySymbolButton* m_next = nullptr;
    QLabel* m_pageText = nullptr;
    CachedWidgetPainting m_backdrop;
};

} // namespace frambolt
