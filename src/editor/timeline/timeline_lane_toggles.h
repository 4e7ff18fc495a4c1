#pragma once

// The timeline's lane toggles: each hides, shows, mutes or unmutes every item of a row as one
// undo step, saved; a row with nothing in it is left alone. Muting the camera row mutes the
// audio that belongs to its clips too.
//
// Thread contract: main thread only.

#include "editor/editor_commit_port.h"

namespace frambolt {

class TimelineLaneToggles {
public:
    explicit TimelineLaneToggles(EditorCommitPort& editor) : m_editor(editor) {}

    void toggleMuteAllScreenTimelineLayers();
    void toggleMuteAllCameraTimelineLayers();
    void toggleMuteAllStandaloneAudioTimelineLayers();
    void toggleHideAllScreenTimelineLayers();
    void toggleHideAllCameraTimelineLayers();
    void toggleHideAllStandaloneAudioTimelineLayers();
    void toggleHideAllTextTimelineLayers();
    void toggleHideAllShapeTimelineLayers();

private:
    TimelineEditingContext& context() const { return m_editor.timelineContext(); }
    void toggleScreenTimelineLayers(bool TimelineClip::*flag);
    void toggleStandaloneAudioTimelineLayers(bool TimelineClip::*flag);
    void toggleCameraTimelineLayers(bool TimelineClip::*flag);
    void toggleAnnotationTimelineLayers(bool text);

    EditorCommitPort& m_editor;
};

} // namespace frambolt
