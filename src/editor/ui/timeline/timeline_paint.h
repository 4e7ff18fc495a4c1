#pragma once

// Drawing pieces the timeline bar's widgets share: its fonts, a clip's capsule with its title
// and cleaned-audio badge, compact annotation bars, the fades at the edges of scrolled
// content and the wheel's scroll distance.

#include "editor/model/timeline/timeline_view_geometry.h"
#include "editor/timeline/timeline_view_rows.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>

#include <vector>

class QPainter;
class QWheelEvent;

namespace frambolt {

QFont timelineFont(double pixelSize, QFont::Weight weight, bool monospaced = false);

struct TimelineClipLook {
    QRectF rect; // in row coordinates
    bool selected = false;
    bool hovered = false;
    bool hidden = false;
    bool screen = false;     // a screen layer, tinted by its media
    bool video = false;      // the screen layer shows a movie
    bool annotation = false; // an annotation row's grey
    QColor tint;             // the row's colour
    TimelineClipTitleLayout title;
    const QImage* waveform = nullptr; // drawn between the body and the title
};
void paintTimelineClip(QPainter& painter, const TimelineClipLook& look);
void paintCleanedAudioBadge(QPainter& painter, QPointF leftCentre,
                            TimelineCleanedAudioBadgeDisplayMode mode);
double cleanedAudioBadgeWidth(TimelineCleanedAudioBadgeDisplayMode mode);

// The bars of a waveform (values 0 … 1) in an image of a clip's size: 1.2 pt bars standing on
// a 2 pt bottom inset from 8 pt in, spread over the width less 16 pt but at least 0.4 pt
// apart, with a faint shadow, clipped to the clip's capsule.
QImage timelineWaveformImage(const std::vector<double>& levels, QSizeF size, qreal pixelRatio);

// The round knob of an edge trim, `diameter` wide, centred on `centre`.
void paintTimelineTrimHandle(QPainter& painter, QPointF centre, double diameter, bool hovered,
                             bool active);

// Rounded bars of one colour in one pass, bar by bar.
void paintCompactBars(QPainter& painter, const std::vector<QRectF>& bars, const QColor& color);

// Fades the layer out over `fades.width` at each edge that has one, and over `bottom`
// points at the bottom: each pixel's colour and alpha scaled by its distance into the fade
// (a premultiplied ARGB32 image; other formats are converted to it first).
void fadeLayerEdges(QImage& layer, const TimelineEdgeFades& fades, double bottom);

// The scroll distance of a wheel event in points (x, y).
QPointF timelineWheelDelta(const QWheelEvent& event);

} // namespace frambolt
