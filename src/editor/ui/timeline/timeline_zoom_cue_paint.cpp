/*
 * Paints zoom cue markers onto timeline items as small white discs with a shadow, an outline and a
 * halo. The row painter walks the items, asks the caller's lookup for each clip's cue, and places
 * every marker from the item's span on the track. Selection, hover and playback time become a
 * look, which the marker painter turns into sizes and colours. Nothing is kept between calls.
 */
#include "editor/ui/timeline/timeline_zoom_cue_paint.h"

#include "editor/ui/editor_palette.h"

#include <algorithm>

namespace frambolt {

namespace palette = editor_palette;

namespace {

// Lets a marker count as reached slightly early, so rounding in the playback time cannot delay it:
// one at 2.0 lights from about 1.9958.
constexpr double kReachedTolerance = 1.0 / 240.0;

QColor accent(double opacity)
{
    return palette::rgb(0.36, 0.67, 1.0, opacity);
}

void strokeCircle(QPainter& p, QPointF centre, double diameter, const QColor& color, double width)
{
    if (color.alphaF() <= 0)
        return;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, width));
    p.drawEllipse(centre, diameter / 2, diameter / 2);
}

} // namespace

void paintTimelineZoomCueMarker(QPainter& p, QPointF centre, const TimelineZoomCueMarkerLook& look)
{
    // Selection wins over hover, so a selected marker is never enlarged.
    const bool hovered = look.hovered && !look.selected;
    const double diameter = look.selected ? 10 : 8;
    double fill = look.reached ? 0.84 : 0.68;
    QColor outline = palette::black(0.18);
    double outlineWidth = 0.5;
    QColor halo = palette::white(0);
    double haloWidth = 0.8;
    QColor shadow = palette::black(0.16);
    double shadowRadius = 1.2;
    if (look.selected) {
        fill = 0.98;
        outline = accent(1);
        outlineWidth = 2;
        halo = accent(0.28);
        haloWidth = 4;
        shadow = accent(0.34);
        shadowRadius = 4;
    } else if (hovered) {
        fill = look.reached ? 0.94 : 0.82;
        outline = palette::black(0.26);
        halo = palette::white(0.22);
        shadow = palette::black(0.24);
        shadowRadius = 2;
    }
    p.save();
    p.translate(centre);
    if (hovered)
        p.scale(1.14, 1.14);
    // A soft shadow one point down: two widening rings fading out.
    p.setPen(Qt::NoPen);
    // The wider, fainter ring goes first. Selected: radius 9 at alpha 0.113, then radius 7 at
    // 0.17.
    for (int ring = 2; ring >= 1; --ring) {
        QColor c = shadow;
        c.setAlphaF(float(shadow.alphaF() / (ring + 1)));
        p.setBrush(c);
        const double r = diameter / 2 + shadowRadius * ring / 2;
        p.drawEllipse(QPointF(0, 1), r, r);
    }
    p.setBrush(palette::white(fill));
    p.drawEllipse(QPointF(), diameter / 2, diameter / 2);
    strokeCircle(p, QPointF(), diameter, outline, outlineWidth);
    // The pen straddles its path, so adding the halo's width starts it at the disc's edge: 10 + 4
    // gives a band from radius 5 to 9.
    strokeCircle(p, QPointF(), diameter + haloWidth, halo, haloWidth);
    p.restore();
}

void paintTimelineZoomCues(
    QPainter& p, const std::vector<EditorTimelineClipItem>& items,
    const std::function<std::optional<TimelineZoomCue>(const QUuid& clipID)>& cueOf,
    const TimelineZoomCuePaintFrame& frame)
{
    // Keeps the divisions below finite when the timeline is empty.
    const double d = std::max(frame.timelineDuration, 0.0001);
    for (const EditorTimelineClipItem& item : items) {
        if (!item.sourceClipID)
            continue;
        const std::optional<TimelineZoomCue> cue = cueOf(*item.sourceClipID);
        if (!cue)
            continue;
        const double x = frame.trackWidth * std::clamp(item.startTime / d, 0.0, 1.0);
        // Short items keep a usable width: at least 0.5% of the track and 3 units, so a 400-wide
        // track gives 3, not 2.
        const double width =
            std::max(frame.trackWidth * std::clamp(item.duration / d, 0.005, 1.0), 3.0);
        for (const TimelineZoomCueMarker& marker : cue->markers) {
            const TimelineZoomCueMarkerGeometry geometry = timelineZoomCueMarkerGeometry(
                width, frame.clipHeight, marker.positionNormalized, marker.isSelected);
            TimelineZoomCueMarkerLook look;
            look.selected = marker.isSelected;
            look.hovered = frame.hoveredMarkerID == marker.id;
            look.reached = frame.playbackTime >= marker.timelineTime - kReachedTolerance;
            paintTimelineZoomCueMarker(p, geometry.centre + QPointF(x, 0), look);
        }
    }
}

} // namespace frambolt
