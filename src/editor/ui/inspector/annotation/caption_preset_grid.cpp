/*
 * Places the preset tiles by hand, without a QLayout. columnsFor measures the tiles' titles to
 * choose a column count, and both heightForWidth and place() go through it, so the height asked
 * for and the rows laid out agree for a given width. The last answer is cached by width and
 * dropped when a tile is added.
 */
#include "editor/ui/inspector/annotation/caption_preset_grid.h"

#include "editor/ui/inspector/annotation/caption_preset_tile.h"
#include "core/main_thread_check.h"

#include <algorithm>

namespace frambolt {

namespace {

constexpr int kMostColumns = 4;
constexpr int kFewestColumns = 2;
constexpr int kGap = 8;
constexpr int kTileHeight = 62;

// The left edge and the width of column `column` of `columns` in a grid `width` wide; the
// pixels the columns do not divide evenly go to the columns from the left.
std::pair<int, int> columnSpan(int width, int columns, int column)
{
    // Multiplying before dividing spreads the leftover pixels and makes the last column end
    // exactly at the grid's width. At width 250 with 4 columns the left edges are 0, 64, 129 and
    // 193 and the widths 56, 57, 56 and 57.
    const int left = column * (width + kGap) / columns;
    const int right = (column + 1) * (width + kGap) / columns - kGap;
    return {left, std::max(right - left, 0)};
}

int rowsFor(std::size_t tiles, int columns)
{
    return int((tiles + std::size_t(columns) - 1) / std::size_t(columns));
}

} // namespace

CaptionPresetGrid::CaptionPresetGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("captionPresetGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CaptionPresetGrid::addTile(CaptionPresetTile* tile)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    tile->setParent(this);
    m_tiles.push_back(tile);
    // The cached count was measured without this tile, whose title may need wider columns. It has
    // to be dropped before place() asks for the count again.
    m_measuredWidth = -1;
    updateGeometry();
    place();
}

int CaptionPresetGrid::columnsFor(int width) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (width == m_measuredWidth)
        return m_measuredColumns;
    int columns = kMostColumns;
    // The loop ends at two columns without measuring them, so two is the answer even when some
    // title does not fit there either.
    for (; columns > kFewestColumns; --columns) {
        // The narrowest tile of the row decides.
        const int tileWidth = (width - kGap * (columns - 1)) / columns;
        // With no tiles this holds at once, and an empty grid reports four columns.
        if (std::ranges::all_of(m_tiles, [tileWidth](const CaptionPresetTile* tile) {
                return tile->titleLayout(tileWidth).fits;
            }))
            break;
    }
    m_measuredWidth = width;
    m_measuredColumns = columns;
    return columns;
}

int CaptionPresetGrid::heightForWidth(int width) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const int rows = rowsFor(m_tiles.size(), columnsFor(width));
    return rows > 0 ? rows * kTileHeight + (rows - 1) * kGap : 0;
}

QSize CaptionPresetGrid::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const int width = kMostColumns * 60 + (kMostColumns - 1) * kGap;
    return {width, heightForWidth(width)};
}

QSize CaptionPresetGrid::minimumSizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Four columns give the fewest rows and so the lowest height: 12 tiles need 3 rows, 3 * 62 + 2
    // * 8 = 202. A narrow grid gets its greater height from heightForWidth.
    const int rows = rowsFor(m_tiles.size(), kMostColumns);
    return {kFewestColumns * 30 + (kFewestColumns - 1) * kGap,
            rows > 0 ? rows * kTileHeight + (rows - 1) * kGap : 0};
}

void CaptionPresetGrid::resizeEvent(QResizeEvent*)
{
    place();
}

void CaptionPresetGrid::place()
{
    const int columns = columnsFor(width());
    for (std::size_t index = 0; index < m_tiles.size(); ++index) {
        const int row = int(index) / columns;
        const auto [left, tileWidth] = columnSpan(width(), columns, int(index) % columns);
        m_tiles[index]->setGeometry(left, row * (kTileHeight + kGap), tileWidth, kTileHeight);
    }
}

} // namespace frambolt
