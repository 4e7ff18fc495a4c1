#pragma once

// The "Cursor previews" grid: one tile per pointer kind in the preview order, columns of 84 to
// 112 points, 8 points apart. A tile shows the kind's picture in the style in effect on its
// well, the kind's title and, in the Custom style, where its picture comes from ("Variant",
// "Shared", "System"); a press selects the kind whose variant the editors below edit.
//
// Thread contract: main thread only.

#include "capture/capture_options.h"
#include "core/cursor_kind.h"
#include "editor/ui/inspector/screen/cursor_preview_image.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class CursorPreviewTile : public QWidget {
    Q_OBJECT
public:
    CursorPreviewTile(MouseTraceCursorKind kind, QWidget* parent = nullptr);

    MouseTraceCursorKind kind() const { return m_kind; }
    void show(std::optional<CursorPreviewImage> picture, std::optional<QString> status,
              bool selected);
    const std::optional<CursorPreviewImage>& picture() const { return m_picture; }
    const std::optional<QString>& status() const { return m_status; }
    bool isSelected() const { return m_selected; }
    QRectF wellRect() const;

signals:
    void pressed(MouseTraceCursorKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MouseTraceCursorKind m_kind;
    std::optional<CursorPreviewImage> m_picture;
    std::optional<QString> m_status;
    bool m_selected = false;
};

class CursorTileGrid : public QWidget {
    Q_OBJECT
public:
    explicit CursorTileGrid(QWidget* parent = nullptr);

    const std::vector<CursorPreviewTile*>& tiles() const { return m_tiles; }
    CursorPreviewTile& tile(MouseTraceCursorKind kind) const;
    int columnCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void tilePressed(MouseTraceCursorKind kind);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    void placeTiles();

    std::vector<CursorPreviewTile*> m_tiles;
};

} // namespace frambolt
