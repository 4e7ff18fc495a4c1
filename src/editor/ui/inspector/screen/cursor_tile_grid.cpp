/*
 * Paints the cursor preview tiles and arranges them in a grid whose column count follows from its
 * width. The grid creates its tiles once, in preview order, and passes their presses on as its own
 * signal; it neither supplies pictures nor changes the selection, so its owner does that through
 * each tile's show. Column count, row count and height all derive from columnsFor, which keeps the
 * height told to layouts in step with where placeTiles puts the tiles.
 */
#include "editor/ui/inspector/screen/cursor_tile_grid.h"

#include "editor/model/screen/screen_cursor_rules.h"
#include "editor/ui/editor_palette.h"
#include "core/main_thread_check.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace frambolt {

namespace palette = editor_palette;

namespace {

constexpr int kTileSpacing = 8;
constexpr int kMinimumColumn = 84;
constexpr int kMaximumColumn = 112;
constexpr double kWellHeight = 76;

QFont tileFont(bool semibold)
{
    QFont font;
    font.setPointSizeF(9.5);
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    return font;
}

// 8 + the well + 7 + two title lines + 7 + the status line + 8.
int tileHeight()
{
    // Measured from the fonts that paintEvent uses, so a change of font or gap there has to be
    // made here as well. Two title lines and the status line are counted even when unused, which
    // keeps the tiles equally high.
    const int title = QFontMetrics(tileFont(false)).lineSpacing();
    const int status = QFontMetrics(tileFont(true)).lineSpacing();
    return 8 + int(kWellHeight) + 7 + 2 * title + 7 + status + 8;
}

} // namespace

CursorPreviewTile::CursorPreviewTile(MouseTraceCursorKind kind, QWidget* parent)
    : QWidget(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("cursorTile-") + MouseTraceCursorKinds::rawValue(kind));
    setAccessibleName(screen_cursor::kindTitle(kind));
    setCursor(Qt::PointingHandCursor);
}

void CursorPreviewTile::show(std::optional<CursorPreviewImage> picture,
                             std::optional<QString> status, bool selected)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_picture = std::move(picture);
    m_status = std::move(status);
    m_selected = selected;
    update();
}

QRectF CursorPreviewTile::wellRect() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The floor of 1 keeps the well's width positive when the tile is narrower than its margins.
    return {8, 8, std::max(width() - 16.0, 1.0), kWellHeight};
}

void CursorPreviewTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette::white(0.06));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    const QRectF well = wellRect();
    QLinearGradient fill(well.topLeft(), well.bottomRight());
    fill.setColorAt(0, palette::white(m_selected ? 0.11 : 0.07));
    fill.setColorAt(1, palette::white(m_selected ? 0.05 : 0.03));
    p.setBrush(fill);
    p.setPen(
        QPen(m_selected ? QColor::fromRgbF(0.54f, 0.58f, 1.0f, 0.72f) : palette::white(0.10), 1));
    // The half-point inset centres the 1-point outline inside the well's edge instead of
    // straddling it.
    p.drawRoundedRect(well.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (m_picture) {
        // The target is in points while the image has backing-scale pixels, so drawImage scales it
        // down to the shown size; that is why the smooth transform hint is set above.
        QRectF target(QPointF(), m_picture->shown);
        target.moveCenter(well.center());
        p.drawImage(target, m_picture->image);
    }
    p.setPen(palette::white(0.84));
    p.setFont(tileFont(false));
    // The title's box is two lines high even for a short title, so the status lines of a row sit
    // at one height.
    const QRectF title(8, well.bottom() + 7, width() - 16.0,
                       2 * QFontMetrics(tileFont(false)).lineSpacing());
    p.drawText(title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               screen_cursor::kindTitle(m_kind));
    if (m_status) {
        p.setPen(palette::white(0.50));
        p.setFont(tileFont(true));
        p.drawText(QRectF(8, title.bottom() + 7, width() - 16.0,
                          QFontMetrics(tileFont(true)).lineSpacing()),
                   Qt::AlignHCenter | Qt::AlignTop, *m_status);
    }
}

void CursorPreviewTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the tile that took the press, even when the pointer has left it, so
    // dragging off before letting go cancels the press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit pressed(m_kind);
}

CursorTileGrid::CursorTileGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cursorPreviewGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const MouseTraceCursorKind kind : screen_cursor::previewOrder()) {
        // The grid is the parent and deletes the tiles; m_tiles only refers to them.
        auto* tile = new CursorPreviewTile(kind, this);
        connect(tile, &CursorPreviewTile::pressed, this, &CursorTileGrid::tilePressed);
        m_tiles.push_back(tile);
    }
}

CursorPreviewTile& CursorTileGrid::tile(MouseTraceCursorKind kind) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The kind must be one of the preview order: the search result is dereferenced without a
    // check.
    return **std::ranges::find(m_tiles, kind, &CursorPreviewTile::kind);
}

int CursorTileGrid::columnsFor(int width) const
{
    // Columns n fit when n × 84 + (n − 1) × 8 ≤ width, which gives n = (width + 8) / 92 rounded
    // down. Width 268 gives 276 / 92 = 3, width 267 gives 2, and anything under 84 still gets one
    // column.
    return std::max(1, (width + kTileSpacing) / (kMinimumColumn + kTileSpacing));
}

int CursorTileGrid::columnCount() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return columnsFor(width());
}

int CursorTileGrid::heightForWidth(int width) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const int columns = columnsFor(width);
    // Division rounded up, so a partly filled last row counts: 7 tiles in 3 columns give (7 + 2) /
    // 3 = 3 rows.
    const int rows = (int(m_tiles.size()) + columns - 1) / columns;
    return rows * tileHeight() + std::max(rows - 1, 0) * kTileSpacing;
}

QSize CursorTileGrid::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Three columns at full width: 3 × 112 + 2 × 8 = 352, for which columnsFor also yields 3.
    return {3 * kMaximumColumn + 2 * kTileSpacing,
            heightForWidth(3 * kMaximumColumn + 2 * kTileSpacing)};
}

QSize CursorTileGrid::minimumSizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {kMinimumColumn, heightForWidth(kMinimumColumn)};
}

void CursorTileGrid::resizeEvent(QResizeEvent*)
{
    placeTiles();
}

void CursorTileGrid::placeTiles()
{
    const int columns = columnCount();
    // The gaps come off first and the rest is shared evenly: width 300 has 3 columns of (300 − 16)
    // / 3 = 94. At width 267 the 2 columns would be 129 wide, so the cap of 112 applies and the
    // remainder stays empty on the right.
    const int columnWidth =
        std::min(kMaximumColumn, (width() - (columns - 1) * kTileSpacing) / columns);
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        // Tiles fill row by row: with 3 columns, index 4 lands in row 1, column 1.
        const int row = int(i) / columns;
        const int column = int(i) % columns;
        m_tiles[i]->setGeometry(column * (columnWidth + kTileSpacing),
                                row * (tileHeight() + kTileSpacing), std::max(columnWidth, 1),
                                tileHeight());
    }
    // Reserves room for every row at the present width. Raising the minimum can cause another
    // resize, but the value depends on the width, so a pass at the same width finds it unchanged
    // and stops.
    const int wanted = heightForWidth(width());
    if (minimumHeight() != wanted)
        setMinimumHeight(wanted);
}

} // namespace frambolt
