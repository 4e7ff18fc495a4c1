#pragma once

// The pickers under the background preview, one per background mode: the wallpaper row, the
// gradient grid, the colour swatches with a free colour well, and the image and video pickers
// (a button opening a file dialog, the chosen file's name, drops of their own kind). A pick is
// one look edit (one undo step, one save) and never changes the mode, except a picture or
// movie, which switches to its mode.
//
// Thread contract: main thread only; thumbnails and imports run on workers.

#include "editor/model/import/targeted_media_drops.h"
#include "editor/ui/fitted_text.h"

#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class QPushButton;

namespace frambolt {

class BackgroundPictures;
class BackgroundLookController;
class EditorReadPort;
class ImportController;
class InspectorColourWell;

// The title over a picker's content ("Wallpaper presets"…).
QLabel* pickerTitle(const QString& text, QWidget* parent);

// A wallpaper tile's name as its tile draws it: whole, smaller where it must be.
FittedText wallpaperTileName(const QString& name);

// A row of wallpaper tiles that scrolls sideways; the row shows only whole tiles, as many as
// the picker's width holds, so no tile or name is cut at the sidebar's edge.
class WallpaperPresetPicker : public QWidget {
    Q_OBJECT
public:
    WallpaperPresetPicker(const EditorReadPort& reads, BackgroundLookController& backgroundLook,
                          std::shared_ptr<BackgroundPictures> pictures, QWidget* parent = nullptr);
    // The tiles in catalogue order; a tile's object name is its preset's ID.
    const std::vector<QWidget*>& tiles() const { return m_tiles; }
    void refresh();
    QScrollArea& row() const { return *m_scroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The bundled pictures' thumbnails, decoded off the main thread into `thumbnails`; each
    // one repaints the tiles as it arrives (while the picker lives).
    void decodeThumbnails(const std::shared_ptr<BackgroundPictures>& pictures,
                          const std::shared_ptr<std::map<QString, QImage>>& thumbnails);

    const EditorReadPort& m_reads;
    BackgroundLookController& m_backgroundLook;
    std::vector<QWidget*> m_tiles;
    QScrollArea* m_scroll = nullptr;
};

class GradientPresetPicker : public QWidget {
    Q_OBJECT
public:
    GradientPresetPicker(const EditorReadPort& reads, BackgroundLookController& backgroundLook,
                         QWidget* parent = nullptr);
    const std::vector<QWidget*>& tiles() const { return m_tiles; }
    void refresh();

private:
    std::vector<QWidget*> m_tiles;
};

class ColorPresetPicker : public QWidget {
    Q_OBJECT
public:
    ColorPresetPicker(const EditorReadPort& reads, BackgroundLookController& backgroundLook,
                      QWidget* parent = nullptr);
    const std::vector<QWidget*>& swatches() const { return m_swatches; }
    // The swatch the background colour marks (each component within 0.01), else none.
    std::optional<int> markedSwatch() const;
    InspectorColourWell& customColourWell() const { return *m_well; }
    void refresh();

private:
    const EditorReadPort& m_reads;
    BackgroundLookController& m_backgroundLook;
    std::vector<QWidget*> m_swatches;
    InspectorColourWell* m_well = nullptr;
};

// The picture (image) or movie (video) picker.
class BackgroundMediaPicker : public QWidget {
    Q_OBJECT
public:
    BackgroundMediaPicker(const EditorReadPort& reads, ImportController& imports,
                          EditorMediaType kind, QWidget* parent = nullptr);
    QPushButton& chooseButton() const { return *m_choose; }
    // The chosen file's name, empty without one.
    QString fileNameText() const;
    bool isDropTargeted() const { return m_dropTargeted; }
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const EditorReadPort& m_reads;
    ImportController& m_imports;
    EditorMediaType m_kind;
    QPushButton* m_choose = nullptr;
    QLabel* m_fileName = nullptr;
    bool m_dropTargeted = false;
};

} // namespace frambolt
