/*
 * Builds a fixed-size column of checkable buttons, one per option, and keeps one of them checked.
 * Clicks and the initial choice both go through `didSelect`, which keeps the index and the check
 * marks in agreement.
 */
#include "app/windows/capture/source_segmented_list_view.h"

#include <QPushButton>

#include <algorithm>

namespace frambolt {

SourceSegmentedListView::SourceSegmentedListView(const std::vector<MediaSourceOption>& options,
                                                 int selectedIndex, int width, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sourceSegmentedList"));
    const int count = int(options.size());
    // The inner `max` keeps the upper bound at 0 for an empty list, since `std::clamp` needs its
    // bounds in order.
    m_selectedIndex = std::clamp(selectedIndex, 0, std::max(0, count - 1));
    setFixedSize(width, heightFor(count));
    for (int index = 0; index < count; ++index) {
        auto* row = new QPushButton(options[std::size_t(index)].name, this);
        row->setObjectName(QStringLiteral("sourceRow"));
        row->setCheckable(true);
        row->setAutoDefault(false);
        row->setFocusPolicy(Qt::TabFocus);
        row->setGeometry(0, index * (rowHeight + rowGap), width, rowHeight);
        connect(row, &QPushButton::clicked, this, [this, index] { didSelect(index); });
        m_rows.push_back(row);
    }
    didSelect(m_selectedIndex);
}

// Three rows need 90 + 14 = 104; no rows would give -7, which the minimum lifts to 30.
int SourceSegmentedListView::heightFor(int count)
{
    return std::max(minimumViewHeight, rowHeight * count + rowGap * (count - 1));
}

void SourceSegmentedListView::didSelect(int index)
{
    m_selectedIndex = index;
    // Every row is set again, because a click on the already checked row has just unchecked it.
    for (int row = 0; row < int(m_rows.size()); ++row)
        m_rows[std::size_t(row)]->setChecked(row == m_selectedIndex);
}

} // namespace frambolt
