#include "editor/model/timeline/timeline_queries.h"

#include "editor/model/timeline/timeline_clip_lists.h"

namespace frambolt {

std::optional<QUuid> editorStateTargetScreenClipID(const TimelineProject& timeline,
                                                   std::optional<QUuid> selectedScreenClipID,
                                                   std::optional<QUuid> currentScreenClipID,
                                                   double playbackTime)
{
    // Only IDs and times are read: the segments are listed without their looks.
    auto segments = segmentsWithoutLooks(timeline);
    if (selectedScreenClipID && findClip(segments, *selectedScreenClipID))
        return selectedScreenClipID;
    if (currentScreenClipID && findClip(segments, *currentScreenClipID))
        return currentScreenClipID;
    auto& sorted = segments;
    sortClipsByStart(sorted);
    if (const TimelineClip* clip = timelineClipAt(playbackTime, sorted, kPlayheadLookupTolerance))
        return clip->id;
    return std::nullopt;
}

ZelEditorState editorStateWithGlobalCanvasRatio(ZelEditorState state,
                                                const QString& canvasRatioRawValue)
{
    state.canvasRatioRawValue = canvasRatioRawValue;
    return state;
}

} // namespace frambolt
