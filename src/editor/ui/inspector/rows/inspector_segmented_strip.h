#pragma once

// The inspector's segmented strip: equal segments on a 32-point rounded band, thin separators
// between them, the selected one on a lighter rounded plate. It backs the tab control, the
// alignment row, the background mode control and the gradient style control. The strip holds
// no selection of its own: it asks `current` when it paints and reports clicks, also on the
// segment already selected. Hover lights a segment, easing in and out over 0.12 s, unless
// `hoverSuspended` says no (a resize of the sidebar runs).
//
// Thread contract: main thread only.

#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class HoverFade;

struct InspectorStripSegment {
    QString text;    // drawn when there is no drawing
    QString toolTip; // also the accessible name; empty: none
    // Draws the segment's symbol centred in `frame`, in `colour`.
    std::function<void(class QPainter&, const QRectF& frame, const QColor& colour)> draw = {};
};

struct InspectorStripStyle {
    double height = 32;
    double sideInset = 4;   // band padding left and right
    double plateInsetX = 2; // the selected plate inside its segment
    double plateInsetY = 2;
    double plateRadius = 7;
    double bandRadius = 9;
    double separatorHeight = 18;
    double separatorPadding = 0;
    double bandOpacity = 0.06; // white; black when `darkBand`
    bool darkBand = false;
    double fontPoints = 12;
    double selectedTextOpacity = 0.95;
    double textOpacity = 0.72;
    double selectedPlateOpacity = 0.18;
};

// The width a segment's label takes in `font`: its text with half a space's width on either
// side, so that no label runs up to the separators or the plate's edge.
double stripLabelWidth(const QFont& font, const QString& text);

// The label font of a segment: `font`, or a smaller one (by half points, 8 pt at least) when
// the label (`stripLabelWidth`) is wider than `width` at its size; a label wider still is
// elided.
QFont fittedStripLabelFont(const QFont& font, const QString& text, double width);

class InspectorSegmentedStrip : public QWidget {
    Q_OBJECT
public:
    InspectorSegmentedStrip(std::vector<InspectorStripSegment> segments,
                            std::function<std::optional<int>()> current,
                            InspectorStripStyle style = {}, QWidget* parent = nullptr);

    int count() const { return int(m_segments.size()); }
    int separatorCount() const { return std::max(count() - 1, 0); }
    QRectF segmentRect(int index) const;
    // The font every text label of the strip is drawn in: the strip's size, or the smallest
    // size any of its labels needs to fit its segment, so the labels of one strip match.
    QFont labelFont(const QFont& base) const;
    // Whether the text of segment `index` is drawn whole, its spaces to the separators
    // included, in `labelFont` of the strip's own font.
    bool labelFits(int index) const;
    QString labelText(int index) const { return m_segments[std::size_t(index)].text; }
    std::optional<int> hoveredIndex() const;
    // How far the hover highlight of a segment has eased in, 0 … 1.
    double hoverLevel(int index) const;
    // Hover changes are ignored while this returns true; unset: never.
    void setHoverSuspended(std::function<bool()> suspended)
    {
        m_hoverSuspended = std::move(suspended);
    }
    // Drops the hover highlight at once (a sidebar resize began over the strip).
    void clearHover();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void segmentClicked(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<int> segmentAt(const QPointF& position) const;
    QRectF labelRect(int index) const;
    void setHovered(std::optional<int> index);

    std::vector<InspectorStripSegment> m_segments;
    std::function<std::optional<int>()> m_current;
    std::function<bool()> m_hoverSuspended;
    InspectorStripStyle m_style;
    HoverFade* m_hover = nullptr;
};

} // namespace frambolt
