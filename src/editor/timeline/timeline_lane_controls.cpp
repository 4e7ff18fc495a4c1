/*
 * Works out which buttons a timeline row's label offers, what state they are in and which of them
 * are visible. The row's id chooses the source: the screen, camera and audio rows derive their
 * toggles from lists of clips, while other rows use the flags of the row itself. Record buttons
 * come from the recording status, so they can change while the clips stay the same. A control that
 * a row lacks stays an empty optional, and a second step combines the result with hovering to
 * decide what is drawn. Nothing here changes the timeline.
 */
#include "editor/timeline/timeline_lane_controls.h"

#include "editor/model/timeline/timeline_clip_lists.h"
#include "editor/timeline/timeline_view_virtualization.h"
#include "project/timeline_queries.h"

#include <algorithm>

namespace frambolt {

namespace {

// The toggle is on only if every clip has the flag. With one hidden and one visible clip it is
// off, and its help offers to hide all. The help names what a click would do, so helpOn is the
// text that undoes the state.
TimelineLaneToggle toggle(const std::vector<TimelineClip>& clips, bool TimelineClip::*flag,
                          const char* helpOn, const char* helpOff)
{
    TimelineLaneToggle control;
    control.isEnabled = !clips.empty();
    // all_of is true for an empty list, so without the first test a lane with no clips would show
    // as fully hidden or muted.
    control.isOn = !clips.empty() &&
                   std::ranges::all_of(clips, [&](const TimelineClip& clip) { return clip.*flag; });
    control.help = QString::fromLatin1(control.isOn ? helpOn : helpOff);
    return control;
}

// hasScreenLayer counts for the camera only; the audio button ignores it.
TimelineLaneRecordControl record(TimelineQuickRecordingKind kind,
                                 const TimelineLaneRecordingStatus& recording, bool hasScreenLayer)
{
    const bool camera = kind == TimelineQuickRecordingKind::camera;
    TimelineLaneRecordControl control;
    control.kind = kind;
    control.isRecording = recording.activeKind == kind;
    // Handled before the start conditions, so a running recording can still be stopped after its
    // switch in the recording bar was turned off. Once stopping has begun, the button is disabled.
    if (control.isRecording) {
        control.isEnabled = !recording.isStopping;
        control.help = camera ? QStringLiteral("Stop camera recording")
                              : QStringLiteral("Stop audio recording");
        return control;
    }
    // Covers only the setup, not whether a recording is busy. The help depends on this value
    // alone, so during a recording of the other kind the button is disabled but still reads as a
    // start button.
    const bool canStart =
        camera ? recording.includeCamera && hasScreenLayer : recording.includeMicrophone;
    control.isEnabled =
        canStart && !recording.activeKind && !recording.isStopping && !recording.isStarting;
    if (canStart)
        control.help =
            camera ? QStringLiteral("Record camera") : QStringLiteral("Record audio only");
    else if (!camera)
        control.help = QStringLiteral("Turn on Mic in the recording bar to record audio");
    else if (recording.includeCamera)
        control.help = QStringLiteral("Add a layer before recording camera");
    else
        control.help = QStringLiteral("Turn on Camera in the recording bar to record camera");
    return control;
}

} // namespace

TimelineLaneControls timelineLaneControls(const TimelineEditingContext& context,
                                          const EditorTimelineTrackRow& row,
                                          const TimelineLaneRecordingStatus& recording)
{
    const TimelineProject& timeline = context.timeline();
    TimelineLaneControls controls;
    if (row.id == timeline_row_id::screen()) {
        const auto clips = segmentsWithoutLooks(timeline);
        controls.visibility = toggle(clips, &TimelineClip::isHidden, "Show all image/video layers",
                                     "Hide all image/video layers");
        controls.mute = toggle(clips, &TimelineClip::isMuted, "Unmute all image/video layers",
                               "Mute all image/video layers");
    } else if (row.id == timeline_row_id::camera()) {
        // The toggles look at the camera clips as fitted to the segments, not at the raw track.
        const auto clips = cameraClipsFittedToSegments(timeline, segmentsWithoutLooks(timeline));
        controls.visibility = toggle(clips, &TimelineClip::isHidden, "Show all camera layers",
                                     "Hide all camera layers");
        // Whether recording can start depends on the screen segments, not on the camera clips, so
        // an empty camera lane can still be recorded into.
        controls.record = record(TimelineQuickRecordingKind::camera, recording,
                                 !segmentsWithoutLooks(timeline).empty());
        controls.mute = toggle(clips, &TimelineClip::isMuted, "Unmute all camera layers",
                               "Mute all camera layers");
    } else if (row.id == timeline_row_id::audio()) {
        const auto clips = standaloneEditorAudioClips(timeline);
        controls.visibility =
            toggle(clips, &TimelineClip::isHidden, "Show all audio clips", "Hide all audio clips");
        // The false is never read, because record looks at hasScreenLayer only for the camera.
        controls.record = record(TimelineQuickRecordingKind::audio, recording, false);
        controls.mute =
            toggle(clips, &TimelineClip::isMuted, "Unmute all audio clips", "Mute all audio clips");
    } else {
        // Each remaining row lands here, and the id only chooses between the text and the
        // annotation wording. Record and mute stay empty.
        const bool text = row.id == timeline_row_id::textAnnotations();
        TimelineLaneToggle visibility;
        visibility.isOn = row.isHidden;
        visibility.isEnabled = row.hasContent;
        visibility.help = text ? (row.isHidden ? QStringLiteral("Show all text layers")
                                               : QStringLiteral("Hide all text layers"))
                               : (row.isHidden ? QStringLiteral("Show all annotation layers")
                                               : QStringLiteral("Hide all annotation layers"));
        controls.visibility = visibility;
    }
    return controls;
}

TimelineLaneControlsShown timelineLaneControlsShown(const TimelineLaneControls& controls,
                                                    const EditorTimelineTrackRow& row,
                                                    bool isHovered)
{
    TimelineLaneControlsShown shown;
    // The row's own hidden flag is used here, not the toggle's isOn.
    shown.visibility = controls.visibility && (isHovered || row.isHidden);
    // The optional is tested first, so isRecording is read only when the row has a record button.
    shown.record = controls.record && (isHovered || controls.record->isRecording);
    shown.mute = controls.mute && isHovered;
    return shown;
}

} // namespace frambolt
