#pragma once

#include "core/media_time.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace frambolt::screen_stream {

struct Core;
struct Item;
struct Output;

// The audio tracks of one file of a screen recording, track i from sound source i. A track
// begins with the first of its samples captured after the file's first video frame, placed at
// that moment, so every track runs in step with the picture; a source that delivers nothing
// still gets its track, silent, and a lost source's track goes on in silence as long as the
// picture.
//
// Thread contract: the encode thread's while its file is attached, each call with that file's
// Output; once the file is detached and nothing of it is pending, the completing thread's.
// Reads the output's end slot and adds to the counters under the core's mutex.
class SoundTracks {
public:
    SoundTracks(Core& core, std::size_t tracks);

    // A source lost before the file began: its track is silent from the start. At the attach,
    // before the file takes sound.
    void startLost(const std::vector<bool>& lost);
    // A chunk of sound, or the word that its source is gone.
    void add(Output& out, Item& chunk);
    // Silence on every lost source's track up to the end of the last encoded frame.
    void keepLostTracksUp(Output& out);
    // As the file is completed: held sound placed, lost tracks kept up, quiet tracks given
    // their silence.
    void complete(Output& out);

private:
    // The first sound of a track, held until the sound server's word on its age can be
    // trusted. Right after a monitor stream connects to a sink that was rendering far ahead,
    // the server reports for a second or so an age of its samples hundreds of milliseconds too
    // high, while they arrive in real time; placing the track by that first word would put all
    // of its sound early and end it before the picture. The held samples run without a gap, so
    // the chunk with the lowest reported age places all of them.
    struct Held {
        std::vector<float> samples;                                       // interleaved
        std::optional<std::chrono::steady_clock::time_point> freshestEnd; // that chunk's end
        std::chrono::nanoseconds freshestLatency = std::chrono::nanoseconds::max();
        std::int64_t framesAtFreshest = 0; // held frames up to the end of that chunk
    };

    void loseTrack(Output& out, int track);
    void placeHeld(Output& out, int track);
    void placeAllHeld(Output& out);
    void writeSilenceForQuietTracks(Output& out);
    void appendPlaced(Output& out, int track, const float* samples, std::int64_t frames,
                      std::optional<std::int64_t> at);
    bool append(Output& out, int track, const float* samples, int frames,
                std::optional<MediaTime> at);

    Core& m_core;
    std::vector<bool> m_started;     // per track: its first sound was placed
    std::vector<Held> m_held;        // per track, until it is placed
    std::vector<std::int64_t> m_end; // per track: sample frames placed in the file
    std::vector<bool> m_lost;        // per track: its source is gone
};

} // namespace frambolt::screen_stream
