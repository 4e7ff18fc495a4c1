#pragma once

// Which items of a timeline row are built and drawn: only those inside a window around the
// visible part of the zoomed track, plus the item the user is working with wherever it is;
// in which order they are drawn and stacked; where each sits in its row; and when the text
// row is too dense to draw item by item.
//
// Thread contract: pure functions of their arguments.

#include "editor/model/editor_timeline_state.h"
#include "editor/model/timeline/timeline_support_types.h"

#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

namespace timeline_row_id {
inline QString screen()
{
    return QStringLiteral("row_screen");
}
inline QString camera()
{
    return QStringLiteral("row_camera");
}
inline QString audio()
{
    return QStringLiteral("row_audio");
}
inline QString textAnnotations()
{
    return QStringLiteral("row_text_annotations");
}
inline QString shapeAnnotations()
{
    return QStringLiteral("row_shape_annotations");
}
} // namespace timeline_row_id

bool isTimelineAnnotationRow(const QString& rowID);

// The range of track points whose items are built; 0 is the track's left end.
struct TimelineClipRenderWindow {
    double trackWidth = 0;
    double minX = 0;
    double maxX = 0;
    bool operator==(const TimelineClipRenderWindow&) const = default;
};

// What the timeline reads of the user's work with its items: the selection, the hovered
// item and the items being trimmed, moved or reordered, which are always built.
struct TimelineItemInteraction {
    EditorSelection selection;
    std::optional<QString> hoveredClipID;
    std::optional<TimelineTrimTarget> trimTarget; // an edge trim in progress
    std::optional<QUuid> draggedAnnotationID;     // an annotation start drag
    std::optional<QUuid> draggedCameraClipID;     // a camera start drag
    std::optional<QUuid> reorderedScreenClipID;   // a screen layer being reordered
    bool screenRowContainsZoomCues = false;       // some screen clip has a zoom cue

    bool operator==(const TimelineItemInteraction&) const = default;
};

// What an edge trim of the item changes: nothing for a screen layer or no target.
std::optional<TimelineTrimTarget>
timelineTrimTarget(const std::optional<EditorTimelineSelectionTarget>& target);

// No window (everything built) when the track fits the viewport.
std::optional<TimelineClipRenderWindow> timelineClipRenderWindow(double trackWidth,
                                                                 double viewportWidth,
                                                                 double scrollOffset,
                                                                 double timelineDuration);

bool shouldIncludeTimelineClipInRenderWindow(const EditorTimelineClipItem& item,
                                             const TimelineClipRenderWindow& window,
                                             const TimelineItemInteraction& interaction,
                                             double timelineDuration);

// The items of a row to draw, in drawing order; none for a hidden row.
std::vector<EditorTimelineClipItem>
timelineRenderedVisualClips(const EditorTimelineTrackRow& row, double trackWidth,
                            double viewportWidth, double scrollOffset, double timelineDuration,
                            const TimelineItemInteraction& interaction);

// Annotation rows: later starts first, then longer first, then larger ID first, so earlier
// items are drawn on top. Other rows keep their order.
void sortTimelineVisualClips(std::vector<EditorTimelineClipItem>& items, const QString& rowID);

double timelineClipZIndex(const EditorTimelineClipItem& item, const QString& rowID,
                          const TimelineItemInteraction& interaction);

// The item's rectangle in its row: y 1, at least 1 pt wide and high.
QRectF timelineClipFrame(const EditorTimelineClipItem& item, double trackWidth, double rowHeight,
                         double timelineDuration);

// The narrowest screen item (items with a source clip), 0 without one.
double smallestTimelineScreenLayerWidth(const std::vector<EditorTimelineClipItem>& items,
                                        double trackWidth, double rowHeight,
                                        double timelineDuration);

// The text row holds more than 80 items, or at least 80 % of them are under 24 pt wide.
bool shouldHideTextTimelineLayersForZoom(const EditorTimelineTrackRow& row, double trackWidth,
                                         double timelineDuration);

} // namespace frambolt
