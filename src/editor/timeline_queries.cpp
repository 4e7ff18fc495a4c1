/*
 * Chooses the screen segment that style edits go to, and puts the project's canvas ratio on a
 * look.
 */
#include "editor/timeline_queries.h"

namespace frambolt {

std::optional<QUuid> editorStateTargetScreenClipID(const TimelineProject& timeline,
                                                   std::optional<QUuid> selectedScreenClipID,
                                                   std::optional<QUuid> currentScreenClipID,
                                                   double playbackTime)
{
    const auto segments = screenSegments(timeline);
    // An ID whose clip was removed, or is too short to be a segment, is not found here and falls
    // through to the next choice.
    if (selectedScreenClipID && findClip(segments, *selectedScreenClipID))
        return selectedScreenClipID;
    if (currentScreenClipID && findClip(segments, *currentScreenClipID))
        return currentScreenClipID;
    const auto sorted = editorScreenClips(timeline);
    // The pointer refers into the local list, so the ID is copied out before returning.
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
