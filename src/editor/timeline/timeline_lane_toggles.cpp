// TimelineLaneToggles: hiding and muting every item of a timeline row.

#include "editor/timeline/timeline_lane_toggles.h"

#include "editor/timeline/audio_split.h"
#include "editor/clips/camera_track_commit.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/editing_context/timeline_owned_annotations.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"

#include <algorithm>

namespace frambolt {

// Sets one flag on all screen clips together. A mixed row turns fully on first: hidden, visible,
// hidden becomes all hidden, and the next call shows all three. The member pointer lets hiding and
// muting share this code.
void TimelineLaneToggles::toggleScreenTimelineLayers(bool TimelineClip::*flag)
{
    const EditorChangeScope scope(m_editor);
    std::vector<TimelineClip> clips;
    for (const TimelineClip* clip : currentScreenTrackClips(m_editor.state().editorTimeline))
        clips.push_back(*clip);
    // Leaving before the undo entry means that an empty row adds no step that would undo nothing.
    if (clips.empty())
        return;
    // Worked out before the loop, which overwrites the flags it is based on.
    const bool all = std::ranges::all_of(clips, [&](const TimelineClip& c) { return c.*flag; });
    // Pushed while the timeline still has the old flags; so far only the local copies are about to
    // change.
    pushTimelineUndoEntry(context());
    for (TimelineClip& clip : clips)
        clip.*flag = !all;
    ScreenTrackCommitOptions options;
    options.normalize = true;
    applyScreenTrackClips(context(), std::move(clips), options);
    m_editor.timelineEditDidChange();
}

// Uses the same rule as the screen row, but on the standalone audio clips and with their own
// commit, which is told to save.
void TimelineLaneToggles::toggleStandaloneAudioTimelineLayers(bool TimelineClip::*flag)
{
    const EditorChangeScope scope(m_editor);
    std::vector<TimelineClip> clips = standaloneEditorAudioClips(m_editor.state().editorTimeline);
    if (clips.empty())
        return;
    const bool all = std::ranges::all_of(clips, [&](const TimelineClip& c) { return c.*flag; });
    pushTimelineUndoEntry(context());
    for (TimelineClip& clip : clips)
        clip.*flag = !all;
    applyStandaloneAudioTrackClips(context(), std::move(clips), true);
    m_editor.timelineEditDidChange();
}

// Edits a copy of the whole timeline and hands it to commitTimeline, because muting can touch two
// tracks that have to change together. It therefore neither pushes an undo entry nor announces the
// edit itself, as the other toggles do.
void TimelineLaneToggles::toggleCameraTimelineLayers(bool TimelineClip::*flag)
{
    const EditorChangeScope scope(m_editor);
    TimelineProject timeline = m_editor.state().editorTimeline;
    // The pointer leads into the local copy, so the flags set through it take effect only with the
    // commit at the end.
    TimelineTrack* camera = firstTrack(timeline, TimelineTrackKind::camera);
    if (!camera || camera->clips.empty())
        return;
    const bool all =
        std::ranges::all_of(camera->clips, [&](const TimelineClip& c) { return c.*flag; });
    for (TimelineClip& clip : camera->clips)
        clip.*flag = !all;
    // The sound of the camera clips goes with them when they are muted, not when hidden.
    if (flag == &TimelineClip::isMuted) {
        if (TimelineTrack* audio = firstTrack(timeline, TimelineTrackKind::audio)) {
            for (TimelineClip& clip : audio->clips) {
                // An audio clip linked to at least one camera clip takes the new mute value,
                // whatever it had before. Unlinked audio clips keep theirs.
                if (std::ranges::any_of(camera->clips, [&](const TimelineClip& c) {
                        return isAudioClipLinked(c, clip);
                    }))
                    clip.isMuted = !all;
            }
        }
    }
    // Stored as changed: no constraining or rebuilding of linked audio.
    m_editor.commitTimeline(std::move(timeline));
}

// True picks the text annotations, false every other kind. The first pass finds the screen clips
// that own such annotations and whether all of them are hidden; the second writes the new value
// through those owners.
void TimelineLaneToggles::toggleAnnotationTimelineLayers(bool text)
{
    const EditorChangeScope scope(m_editor);
    const auto isRowKind = [text](const ZelAnnotation& annotation) {
        return (annotation.geometry.kind() == ZelAnnotationGeometry::Kind::text) == text;
    };
    QSet<QUuid> owners;
    // Starts as true so that one visible annotation can turn it off. With no match it would stay
    // true, but the empty owner set returns before it is used.
    bool all = true;
    for (const TimelineOwnedAnnotation& owned : timelineOwnedAnnotations(context())) {
        if (!isRowKind(owned.annotation))
            continue;
        // A set, so a screen clip with several matching annotations is listed once.
        owners.insert(owned.ownerScreenClipID);
        // An unset flag counts as visible: one hidden and one unset annotation give false, so both
        // become hidden.
        all = all && owned.annotation.isHidden.value_or(false);
    }
    if (owners.isEmpty())
        return;
    pushTimelineUndoEntry(context());
    const bool hidden = !all;
    mutateTimelineOwnerAnnotations(
        context(), owners, [&](const QUuid&, std::vector<EditorAnnotation>& annotations) {
            for (EditorAnnotation& annotation : annotations) {
                // The kind is tested again because an owner's list can hold both kinds, and the
                // other row's annotations must keep their state.
                if ((annotation.geometry.kind() == ZelAnnotationGeometry::Kind::text) == text)
                    annotation.isHidden = hidden;
            }
        });
    m_editor.timelineEditDidChange();
}

// The public methods check the thread and choose the flag; the shared helpers do not check it, so
// a new caller of a helper has to do so.
void TimelineLaneToggles::toggleMuteAllScreenTimelineLayers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    toggleScreenTimelineLayers(&TimelineClip::isMuted);
}

void TimelineLaneToggles::toggleHideAllScreenTimelineLayers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    toggleScreenTimelineLayers(&TimelineClip::isHidden);
}

// Muting also reaches the linked audio clips, which hiding the camera row leaves alone.
void TimelineLaneToggles::toggleMuteAllCameraTimelineLayers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    toggleCameraTimelineLayers(&TimelineClip::isMuted);
}

void TimelineLaneToggles::toggleHideAllCameraTimelineLayers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    toggleCameraTimelineLayers(&TimelineClip::isHidden);
}

void TimelineLaneToggles::toggleMuteAllStandaloneAudioTimelineLayers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    toggleStandaloneAudioTimelineLayers(&TimelineClip::isMuted);
}

void TimelineLaneToggles::toggleHideAllStandaloneAudioTimelineLayers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    toggleStandaloneAudioTimelineLayers(&TimelineClip::isHidden);
}

void TimelineLaneToggles::toggleHideAllTextTimelineLayers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    toggleAnnotationTimelineLayers(true);
}

// Covers every annotation that is not text, so a newly added kind would join this row without a
// change here.
void TimelineLaneToggles::toggleHideAllShapeTimelineLayers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    toggleAnnotationTimelineLayers(false);
}

} // namespace frambolt
