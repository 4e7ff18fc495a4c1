#pragma once

// Splitting at the playhead: the general splitter of one clip, the split of a screen segment
// with the camera clips crossing the split time and its annotations divided between the
// halves, and the commit of such a split. Nothing a split touches is lost: an annotation that
// cannot be cut in two stays whole in one half.
//
// Thread contract: main thread only.

#include "editor/model/canvas/editor_annotation.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/model/timeline/timeline_support_types.h"
#include "project/timeline_model.h"

#include <QHash>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

inline constexpr double kMinimumScreenSplitHalf = 0.1;
inline constexpr double kMinimumClipSplitPiece = 0.05;

struct SplitTarget {
    TimelineClip clip; // a screen clip without its look (editorState)
    int index = 0;     // in the list the target was looked up in
    double splitTime = 0;
};

// One clip cut at `time` into the pieces that replace it, in time order: the left keeps the
// ID, the right gets a new one and starts later in its source. A side shorter than
// `minimumDuration` is dropped (the other keeps the ID); [clip] when nothing is cut.
std::vector<TimelineClip> splitTimelineClipIfNeeded(const TimelineClip& clip, double time,
                                                    double minimumDuration,
                                                    std::optional<QUuid> leftLinkedClipID = {},
                                                    std::optional<QUuid> rightLinkedClipID = {});

// The screen segment the split command would cut: the selected segment, else (with no camera
// or audio clip selected) the one under the playhead; only when the playhead lies more than
// `minimumDuration` inside it.
std::optional<SplitTarget> splitTargetScreenClipAtPlayhead(const TimelineEditingContext& context,
                                                           double minimumDuration);

struct AnnotationSplit {
    std::vector<EditorAnnotation> left;
    std::vector<EditorAnnotation> right;
};

// A segment's annotations divided at `splitTime`: the part of each inside the segment before
// it goes left, the part after it right (words of captions with them). When both parts
// survive, the right one gets a new ID; a lone part keeps it. One that cannot be cut stays
// whole in the half holding its larger part (left on a tie, else the nearer half). Right
// pieces naming a split clip as source are re-pointed through `rightSourceClipIDMap`.
AnnotationSplit partitionAnnotationsForSplit(const std::vector<EditorAnnotation>& annotations,
                                             double clipStart, double splitTime, double clipEnd,
                                             const QHash<QUuid, QUuid>& rightSourceClipIDMap,
                                             double timelineDuration);

// The annotation with its source clip re-pointed when the map names a replacement.
EditorAnnotation remappedAnnotationSourceClipID(EditorAnnotation annotation,
                                                const QHash<QUuid, QUuid>& map);

// Splits the target segment at the playhead, records one undo step and commits. False, with
// nothing changed, when there is no target.
bool splitSelectedScreenClipAtPlayhead(TimelineEditingContext& context);

// Commits a split: the screen clips laid end to end, the camera clips fitted to them, linked
// audio in step, the right half selected, the playhead just past the split, then saved.
void applyTimelineSplit(TimelineEditingContext& context, std::vector<TimelineClip> screenClips,
                        std::vector<TimelineClip> cameraClips, const QUuid& selectingScreenClipID,
                        double splitTime);

// After a split: selects the target, ends hover, repairs the selection and puts the playhead
// 1 ms past the split time, inside `selectedClip` when it is given.
void finishSplitSelection(TimelineEditingContext& context,
                          const EditorTimelineSelectionTarget& target,
                          const TimelineClip* selectedClip, double splitTime);

} // namespace frambolt
