#pragma once

// A row of widgets laid left to right that continues on a new line when the next one would
// pass the right edge. Its least width is its widest item's, so a pane narrower than the
// whole row wraps its buttons instead of widening the pane past its slot (and clipping it).
// Hidden widgets take no room. Owns its items, as every QLayout does.

#include <QLayout>

#include <vector>

namespace frambolt {

class WrappingRowLayout : public QLayout {
public:
    // `spacing`: points between items and between lines.
    explicit WrappingRowLayout(int spacing, QWidget* parent = nullptr);
    ~WrappingRowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the visible items in `rect` (only when `apply`); gives the height they take.
    int arrange(const QRect& rect, bool apply) const;

    std::vector<QLayoutItem*> m_items;
    int m_gap = 0;
};

} // namespace frambolt
