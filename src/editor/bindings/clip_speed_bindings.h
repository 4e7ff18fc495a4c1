#pragma once

// The "Speed" rows of screen and camera clips: the clip's playback rate, 0.5…8. A new rate
// keeps the stretch of source the clip shows and changes its length on the timeline.
//
// Each change that moves the rate is one timeline undo step and one save; a slider drag is one
// gesture (see EditorBinding) with the undo step of its first change and the save at its end.
// A rate within 0.0001 of the clip's own (clamped) rate, or a clip that is gone, records and
// saves nothing.
//
// Thread contract: main thread only.

#include "editor/bindings/binding_commits.h"

#include <QUuid>

namespace frambolt {

enum class SpeedClipKind { screen, camera };

class ClipSpeedBindings {
public:
    explicit ClipSpeedBindings(BindingCommits& commits);

    // The clip's clamped rate; none when the clip is no longer on its track.
    std::optional<double> playbackRate(SpeedClipKind kind, const QUuid& clipID) const;
    EditorBinding<double> playbackRateBinding(SpeedClipKind kind, const QUuid& clipID);

private:
    void applyPlaybackRate(SpeedClipKind kind, const QUuid& clipID, double rate);

    BindingCommits& m_commits;
};

} // namespace frambolt
