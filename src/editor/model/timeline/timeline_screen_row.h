#pragma once

// The pointer rules of the timeline's screen row: which layer lies under an x, the drop slot
// of a carried layer, where the drop marker is drawn, and when a drag becomes a reorder. Only
// items with a source clip count as layers; the others keep their numbering out of the slots.
//
// Thread contract: pure functions of their arguments.

#include "editor/model/timeline/timeline_support_types.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

namespace screen_row {
// A horizontal move beyond this, and beyond 0.55 × the vertical one, becomes a reorder.
inline constexpr double kReorderThreshold = 4;
inline constexpr double kReorderVerticalRatio = 0.55;
// A drop on the layer's own slot still moves it one step when pushed beyond this.
inline constexpr double kReorderPush = 6;
// A press on the screen row that moves less than this both ways is a click.
inline constexpr double kClickSlop = 3;
} // namespace screen_row

// The layer at track x (first in row order, 3 pt at least), by its screen clip ID.
std::optional<QUuid> screenLayerClipAt(const std::vector<EditorTimelineClipItem>& items, double x,
                                       double trackWidth, double timelineDuration);
// The slot before the first layer whose centre lies right of x; the layer count past them.
int screenLayerInsertionIndex(const std::vector<EditorTimelineClipItem>& items, double x,
                              double trackWidth, double timelineDuration);
// The slot a layer carried to `dropX` moves to, or none when the drop changes nothing; a drop
// on its own place moves one step when `translationX` pushes beyond 6 pt.
std::optional<int>
screenLayerReorderInsertionIndex(const std::vector<EditorTimelineClipItem>& items,
                                 const QUuid& sourceClipID, double dropX, double translationX,
                                 double trackWidth, double timelineDuration);
// The x of the drop marker of a slot.
double screenLayerInsertionX(const std::vector<EditorTimelineClipItem>& items, int insertionIndex,
                             double trackWidth, double timelineDuration);
bool isScreenLayerReorderTranslation(double translationX, double translationY);

} // namespace frambolt
