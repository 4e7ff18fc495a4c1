#pragma once

#include "capture/capture_device.h"

#include <QWidget>

#include <vector>

class QPushButton;

namespace frambolt {

// The device list of the source picker: one full-width, 30-pixel-tall row per option, 7
// pixels apart, the first at the top; exactly one row is selected at a time.
//
// Thread contract: main thread only.
class SourceSegmentedListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 30;
    static constexpr int rowGap = 7;
    static constexpr int minimumViewHeight = 30;

    // `selectedIndex` is clamped into the list (0 for an empty one).
    SourceSegmentedListView(const std::vector<MediaSourceOption>& options, int selectedIndex,
                            int width, QWidget* parent = nullptr);

    // The height of a view of `count` rows.
    static int heightFor(int count);
    int selectedIndex() const { return m_selectedIndex; }
    const std::vector<QPushButton*>& rows() const { return m_rows; }

private:
    // A row was clicked: it becomes the one selected row.
    void didSelect(int index);

    int m_selectedIndex = 0;
    std::vector<QPushButton*> m_rows;
};

} // namespace frambolt
