#pragma once

// The measures of the timeline bar: its fixed layout, the zoom and the zoomed track width, the
// scroll offset's valid range and the centring on the playhead, the edge fades, and the time
// ruler's ticks and labels. A time t is drawn at x = track width × t / timeline duration.
//
// Thread contract: pure functions of their arguments.

#include "editor/model/timeline/timeline_support_types.h"

#include <QString>

#include <vector>

namespace frambolt {

namespace timeline_bar {
inline constexpr double kHorizontalPadding = 16;
inline constexpr double kVerticalPadding = 10;
inline constexpr double kTopRowHeight = 24;
inline constexpr double kTopRowSpacing = 9;
inline constexpr double kLeftColumnWidth = 124;
inline constexpr double kColumnSpacing = 10;
inline constexpr double kRowHeight = 20;
inline constexpr double kRowSpacing = 6;
inline constexpr double kRowsTopPadding = 6;
inline constexpr double kRowsBottomPadding = 20;
inline constexpr double kMinimumTracksHeight = 40;
inline constexpr double kMinimumBarHeight = 138;
inline constexpr double kMaximumBarHeight = 500;
} // namespace timeline_bar

// --- bar layout ---

// The width of the track viewport in a bar `barWidth` wide.
double timelineTrackViewportWidth(double barWidth);
// The height of the tracks area (rows and labels) in a bar `barHeight` high, at least 40.
double timelineTracksHeight(double barHeight);
// The bar height during a resize drag that began at `startHeight` and moved `translationY`
// (down is positive): dragging up makes the bar taller, within 138 … 500.
double timelineResizedBarHeight(double startHeight, double translationY);
// The natural height of the rows: at most five annotation rows count, at least one row.
double timelineRowsNaturalHeight(int rowCount, int annotationRowCount);
// The height of the track canvas content: rows with their spacing and the 6 + 20 padding.
double timelineRowsContentHeight(int rowCount);
// The top of row `index` inside the track canvas.
double timelineRowTop(int index);

// --- zoom ---

// 3200 % up to 576 s, then 10000 % more per 1800 s, in steps of 25 %.
double timelineMaximumZoomPercent(double timelineDuration);
// The stored zoom as it is used: 100 when below 100 or not a number, at most the maximum.
double timelineEffectiveZoomPercent(double storedZoomPercent, double timelineDuration);
// "3200%".
QString timelineZoomPercentText(double effectiveZoomPercent);
// The knob position 0 … 1 of the zoom slider.
double timelineZoomSliderFraction(double effectiveZoomPercent, double timelineDuration);
// The zoom a slider drag at `x` in a slider `sliderWidth` wide picks, in steps of 25 %.
double timelineZoomPercentForSliderPosition(double x, double sliderWidth, double timelineDuration);

// --- scrolling ---

// The offset pulled into 0 … track width − viewport.
double timelineClampedScrollOffset(double offset, double viewportWidth, double trackWidth);
// The offset that puts the playhead in the middle of the viewport at a zoom.
double timelineCenteredScrollOffset(double zoomPercent, double viewportWidth, double playbackTime,
                                    double timelineDuration);

struct TimelineEdgeFades {
    bool left = false;
    bool right = false;
    double width = 0; // points each fade covers
    bool operator==(const TimelineEdgeFades&) const = default;
};
// Fades only where content lies beyond the edge.
TimelineEdgeFades timelineEdgeFades(double scrollOffset, double viewportWidth, double contentWidth);

// --- ruler ---

struct TimelineRulerLayout {
    std::vector<TimelineRulerTick> majorTicks;
    std::vector<TimelineRulerTick> minorTicks;
    bool operator==(const TimelineRulerLayout&) const = default;
};

// Seconds between labelled ticks: the first step that keeps them 160 pt apart.
double timelineMajorTickInterval(double timelineDuration, double trackWidth);
// "1:15.5" for 75.5 s at a 0.5 s interval, "1:02:05" for 3725 s at 60 s.
QString timelineRulerLabel(double time, double interval);
TimelineRulerLayout timelineRulerLayout(double timelineDuration, double trackWidth);
// Whether a major tick's label is drawn on a strip `stripWidth` wide, and the left edge of
// its 54 pt frame: clear of the 135 pt readout area at the right end.
bool isTimelineRulerLabelDrawn(double tickX, double stripWidth);
double timelineRulerLabelLeft(double tickX, double stripWidth);

} // namespace frambolt
