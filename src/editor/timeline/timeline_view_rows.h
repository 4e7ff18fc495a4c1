#pragma once

// The timeline as rows: the screen layers, the camera clips, the standalone audio clips and
// one or two rows of annotations (text, shapes), each with its items' display times, titles
// and the selection each click makes; and the text and badge an item shows at a width.
//
// Thread contract: main thread only (reads the editing context).

#include "editor/model/canvas/editor_annotation.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/model/timeline/timeline_support_types.h"
#include "editor/timeline/timeline_view_virtualization.h"
#include "project/zel_annotation.h"

#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

struct TimelineRowCountSummary {
    int rowCount = 4;
    int annotationRowCount = 1;
    bool operator==(const TimelineRowCountSummary&) const = default;
};

struct TimelineAnnotationRowSummary {
    int textAnnotationCount = 0;
    int visibleTextAnnotationCount = 0;
    int shapeAnnotationCount = 0;
    int visibleShapeAnnotationCount = 0;
    bool operator==(const TimelineAnnotationRowSummary&) const = default;
};

// The rows in order: screen, camera, audio, then the text row and/or the shape row (the text
// row alone, empty, when there are no annotations). With a window only the annotation items
// inside it (and those under interaction) are built.
std::vector<EditorTimelineTrackRow>
timelineRows(const TimelineEditingContext& context,
             const std::optional<TimelineClipRenderWindow>& annotationRenderWindow = {},
             const TimelineItemInteraction& interaction = {});

TimelineAnnotationRowSummary timelineAnnotationRowSummary(const TimelineEditingContext& context);
// The number of rows without building them.
TimelineRowCountSummary timelineRowCountSummary(const TimelineEditingContext& context);

// An annotation item's title: its trimmed text with line breaks as spaces, else the tool's
// name ("Text" for an empty text).
QString timelineTitle(const EditorAnnotation& annotation);
QString timelineTitle(const ZelAnnotation& annotation);

// The title an item shows at `clipWidth` points, or none when it is too narrow.
std::optional<QString> timelineClipLabelText(const EditorTimelineClipItem& item,
                                             const QString& rowID, double clipWidth);

enum class TimelineCleanedAudioBadgeDisplayMode { hidden, iconOnly, labeled };

// What the title area of an item shows: its label, the badge of cleaned audio and the
// leading padding.
struct TimelineClipTitleLayout {
    std::optional<QString> label;
    TimelineCleanedAudioBadgeDisplayMode badge = TimelineCleanedAudioBadgeDisplayMode::hidden;
    double padding = 3;

    bool isEmpty() const { return !label && badge == TimelineCleanedAudioBadgeDisplayMode::hidden; }
    bool operator==(const TimelineClipTitleLayout&) const = default;
};
TimelineClipTitleLayout timelineClipTitleLayout(const EditorTimelineClipItem& item,
                                                const QString& rowID, double clipWidth);

} // namespace frambolt
