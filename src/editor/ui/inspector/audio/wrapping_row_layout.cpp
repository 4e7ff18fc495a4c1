/*
 * Flows items left to right and starts a new line when the next one would not fit. A single pass,
 * arrange(), serves both measuring and placing, so the height promised for a width matches the
 * geometry later applied. Hidden items are skipped in that pass and in both size calculations.
 */
#include "editor/ui/inspector/audio/wrapping_row_layout.h"

#include <QWidget>

#include <algorithm>

namespace frambolt {

WrappingRowLayout::WrappingRowLayout(int spacing, QWidget* parent) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrappingRowLayout::~WrappingRowLayout()
{
    for (QLayoutItem* item : m_items)
        delete item;
}

void WrappingRowLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
}

int WrappingRowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* WrappingRowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[std::size_t(index)] : nullptr;
}

// Hands the item to the caller, who must delete it; the destructor no longer sees it.
QLayoutItem* WrappingRowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_items[std::size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

int WrappingRowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrappingRowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size.grownBy(m);
}

// The unwrapped size: visible items of 40 and 30 with a gap of 8 ask for 78, plus margins.
QSize WrappingRowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? m_gap : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    return QSize(width, height).grownBy(contentsMargins());
}

void WrappingRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrappingRowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        const int width = std::min(hint.width(), area.width());
        // QRect::right() is x + width - 1, hence the + 1. In a 100-wide area with a gap of 8,
        // items of 40 and 40 end at 88; a 30-wide third would run from 96 to 126, so it wraps. The
        // first test keeps a line's first item from wrapping.
        if (x > area.x() && x + width > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), QSize(width, hint.height())));
        x += width + m_gap;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

} // namespace frambolt
