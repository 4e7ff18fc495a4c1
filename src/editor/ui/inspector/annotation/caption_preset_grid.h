#pragma once

// The grid of caption preset tiles: four columns, 8 px apart, or fewer and wider columns when
// a tile of the four-column width cannot set some preset's title whole (a narrow sidebar whose
// tiles fall back to the wide system font). Its height follows its width.
//
// Thread contract: main thread only.

#include <QWidget>

#include <vector>

namespace frambolt {

class CaptionPresetTile;

class CaptionPresetGrid : public QWidget {
    Q_OBJECT
public:
    explicit CaptionPresetGrid(QWidget* parent = nullptr);
    // Takes `tile` as the grid's next cell.
    void addTile(CaptionPresetTile* tile);
    // The columns the grid sets its tiles in at `width`.
    int columnsFor(int width) const;
    int columns() const { return columnsFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::vector<CaptionPresetTile*> m_tiles;
    mutable int m_measuredWidth = -1; // the width `m_measuredColumns` answers
    mutable int m_measuredColumns = 0;
};

} // namespace frambolt
