#pragma once

// The inspector's 5 × 5 position board: a title with the selected cell's name, and a board of
// 25 dots on the crossings of a grid held 20 points inside the board. A press or drag anywhere
// on the board picks the dot nearest to the pointer, on every move and again on release; the
// widget keeps no selection of its own beyond what its caller sets back.
//
// Thread contract: main thread only.

#include "render/editor_options.h"

#include <QWidget>

class QVariantAnimation;

namespace frambolt {

// The grid rectangle of a board: 20 points in from every side, never under 1 point wide or high.
QRectF positionPickerGridRect(const QSizeF& boardSize);
// The cell whose grid point in `grid` is nearest to `location`; ties keep the earlier cell in
// declared order (the upper row, then the left column).
PositionGridPlacement nearestGridPlacement(const QPointF& location, const QRectF& grid);

class PositionPickerWidget : public QWidget {
    Q_OBJECT
public:
    explicit PositionPickerWidget(const QString& title, QWidget* parent = nullptr);

    PositionGridPlacement selection() const { return m_selection; }
    // What the caller's value is now; the selected dot grows into place.
    void setSelection(PositionGridPlacement placement);
    // The board's rectangle in the widget.
    QRectF boardRect() const;
    QString headerValueText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // On every press and move of the pointer on the board, and on release.
    void positionPicked(PositionGridPlacement placement);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pick(const QPointF& position);
    bool onBoard(const QPointF& position) const;

    QString m_title;
    PositionGridPlacement m_selection = PositionGridPlacement::center;
    PositionGridPlacement m_previous = PositionGridPlacement::center;
    QVariantAnimation* m_spring = nullptr; // 0 → 1 while the selected dot changes
    double m_progress = 1;
    bool m_dragging = false;
};

} // namespace frambolt
