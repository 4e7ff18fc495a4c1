#pragma once

// A titled strip of equal-width segments, one per option, the current one lit. A click on a
// segment reports its index, also for the lit one; no click clears the selection, and with no
// current option no segment is lit. A segment shows its text, or its drawing when it has one,
// with its tooltip (and accessible name) naming the option. A text clears the dividers: it
// shrinks to 72 % and is then cut after a whole word, and a cut text is its segment's tip.
//
// Thread contract: main thread only.

#include "editor/ui/fitted_text.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace frambolt {

struct SegmentedControlOption {
    QString text;    // shown when there is no drawing
    QString toolTip; // also the accessible name; empty: none
    // Draws the segment's content in `frame` (the size below, centred in the segment).
    std::function<void(QPainter&, const QRectF& frame, bool selected)> draw;
    QSizeF drawingSize;
};

class GeneralSegmentedControl : public QWidget {
    Q_OBJECT
public:
    GeneralSegmentedControl(const QString& title, std::vector<SegmentedControlOption> options,
                            QWidget* parent = nullptr);

    void setCurrentIndex(std::optional<int> index);
    std::optional<int> currentIndex() const { return m_current; }
    int count() const { return int(m_options.size()); }
    // The segment's rectangle in the widget, and the divider count the strip draws.
    QRectF segmentRect(int index) const;
    int dividerCount() const { return std::max(count() - 1, 0); }
    // How a segment's title is drawn: its font and text, and whether it is whole (always, for
    // a segment that shows a drawing instead).
    FittedText fittedTitle(int index) const;
    // Redraws the drawings (their look may follow outside state, such as the canvas ratio).
    void refreshDrawings() { update(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void segmentClicked(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF stripRect() const;
    QRectF titleRect(int index) const;
    std::optional<int> segmentAt(const QPointF& position) const;

    QString m_title;
    std::vector<SegmentedControlOption> m_options;
    std::optional<int> m_current;
};

} // namespace frambolt
