#pragma once

// "Select Media": the media library's pictures in a searchable three-column grid; a click
// puts the picture in place of the ingredient the picker was opened for and closes it.
//
// Thread contract: main thread only.

#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;
class QStackedLayout;

namespace frambolt {

class PublishCoverController;
class ImportController;

class CoverMediaPicker : public QWidget {
    Q_OBJECT
public:
    CoverMediaPicker(PublishCoverController& publishCover, ImportController& imports,
                     QWidget* parent = nullptr);

    // Follows the controller's query and the library's listing.
    void refresh();

    QLineEdit* searchField() const { return m_search; }
    QLabel* countLabel() const { return m_count; }
    QWidget* grid() const { return m_gridHost; }

private:
    void rebuildGrid();

    PublishCoverController& m_publishCover;
    ImportController& m_imports;
    QLabel* m_subtitle = nullptr;
    QLabel* m_count = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_gridHost = nullptr;
    QGridLayout* m_grid = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyLine = nullptr;
    QStringList m_shownIDs;
};

} // namespace frambolt
