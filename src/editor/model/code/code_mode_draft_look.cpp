/*
 * Compares the draft with the editor's current document to decide which of two copies of a look
 * was edited, and copies the project's look to the segment's clip only if that clip's own look is
 * unchanged.
 */
#include "editor/model/code/code_mode_draft_look.h"

namespace frambolt {

namespace {

TimelineClip* screenClip(std::optional<TimelineProject>& timeline, const QUuid& id)
{
    if (!timeline)
        return nullptr;
    for (TimelineTrack& track : timeline->tracks) {
        if (track.kind != TimelineTrackKind::screen)
            continue;
        for (TimelineClip& clip : track.clips)
            if (clip.id == id)
                return &clip;
    }
    return nullptr;
}

} // namespace

ZelProjectFile draftWithProjectLookOnItsSegment(ZelProjectFile draft, const ZelProjectFile& current,
                                                const std::optional<QUuid>& segmentID)
{
    if (!segmentID || draft.editorState == current.editorState)
        return draft;
    // A copy, because screenClip hands out mutable pointers and `current` is const.
    std::optional<TimelineProject> currentTimeline = current.timeline;
    TimelineClip* before = screenClip(currentTimeline, *segmentID);
    TimelineClip* clip = screenClip(draft.timeline, *segmentID);
    if (!clip || !before || clip->editorState != before->editorState)
        return draft;
    clip->editorState = draft.editorState;
    return draft;
}

bool sameProjectContent(ZelProjectFile a, const ZelProjectFile& b)
{
    // The parameter is a copy, so levelling the save time here leaves the caller's document alone.
    a.savedAt = b.savedAt;
    return a == b;
}

} // namespace frambolt
