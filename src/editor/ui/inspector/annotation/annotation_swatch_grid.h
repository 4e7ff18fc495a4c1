#pragma once

// The colour swatches of the annotation inspector: 18-point circles in 10 columns 20 points
// wide and 8 apart, rows 10 apart. The swatch equal to the current colour (all four
// components within 0.01) wears a bright ring; a click applies the swatch's colour.
//
// Thread contract: main thread only.

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class AnnotationSwatchGrid : public QWidget {
    Q_OBJECT
public:
    AnnotationSwatchGrid(std::vector<QColor> colours, std::function<QColor()> current,
                         std::function<void(const QColor&)> apply, QWidget* parent = nullptr);

    QRectF swatchRect(int index) const;
    // The ringed swatch, none when the current colour matches none.
    std::optional<int> ringedIndex() const;
    void refresh() { update(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<QColor> m_colours;
    std::function<QColor()> m_current;
    std::function<void(const QColor&)> m_apply;
};

} // namespace frambolt
