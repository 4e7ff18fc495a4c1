#pragma once

// What other controllers call on the live preview: Space's play or pause (PreviewController
// implements it), and playing ended where the playhead is (PreviewPlayback implements it).
//
// Thread contract: main thread only.

namespace frambolt {

class PlaybackToggle {
public:
    virtual void togglePlayback() = 0;

protected:
    ~PlaybackToggle() = default;
};

class PlayheadStop {
public:
    // The playing flag clears and the clock stops.
    virtual void stopPlayingHere() = 0;

protected:
    ~PlayheadStop() = default;
};

} // namespace frambolt
