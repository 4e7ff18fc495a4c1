#pragma once

#include "core/media_time.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace frambolt::screen_stream {

struct Core;
struct Item;
struct OutputFile;

// The audio tracks of one file of a screen recording, track i from sound source i. A track
// begins with the first of its samples captured after the file's first video frame, placed at
// that moment, so every track runs in step with the picture; a source that delivers nothing
// still gets its track, silent, and a lost source's track goes on in silence as long as the
// picture.
//
// Thread contract: the encode thread's while its file is attached, each call with that file's
// OutputFile; once the file is detached and nothing of it is pending, the completing thread's.
// Reads the output's end slot and adds to the counters under the core's mutex.
class SoundTracks {
public:
    SoundTracks(Core& core, std::size_t tracks);

    // A source lost before the file began: its track is silent from the start. At the attach,
    // before the file takes sound.
    void startLost(const std::vector<bool>& lost);
    // A chunk of sound, or the word that its source is gone.
    void add(OutputFile& out, Item& chunk);
    // Silence on every lost source's track up to the end of the last encoded frame.
    void keepLostTracksUp(OutputFile& out);
    // As the file is completed: held sound placed, lost tracks kept up, quiet tracks given
    // their silence.
    void complete(OutputFile& out);

private:
    // The first sound of a track, held until where it belongs is known well enough. Each
    // chunk tells, by its capture time, when the track's first sample was captured; no one
    // chunk tells it well. Right after a monitor stream connects to a sink that was rendering
    // far ahead, the server reports for a second or so an age of its samples hundreds of
    // milliseconds too high, while they arrive in real time: only chunks whose reported age
    // is trusted count, unless none comes. A source that posts its sound in blocks has the
    // samples of a block said to be captured up to a block late, and under load the word drifts
    // both ways by milliseconds a second: in each short span of arrivals the earliest word
    // counts, and the median of the latest spans places the track. The held samples run
    // without a gap, so that one moment places all of them.
    struct Held {
        std::vector<float> samples; // interleaved
        std::int64_t dropped = 0;   // sample frames left out from the front
        // When the track's first sample (before any left out) was captured, the earliest
        // word of each span of arrivals, oldest first; the trusted ones and, for a source
        // that never gets there, all of them.
        std::deque<std::chrono::steady_clock::time_point> trusted;
        std::deque<std::chrono::steady_clock::time_point> all;
        std::optional<std::chrono::steady_clock::time_point> trustedSpanFrom;
        std::optional<std::chrono::steady_clock::time_point> allSpanFrom;
    };

    void loseTrack(OutputFile& out, int track);
    void placeHeld(OutputFile& out, int track);
    void placeAllHeld(OutputFile& out);
    void writeSilenceForQuietTracks(OutputFile& out);
    void appendPlaced(OutputFile& out, int track, const float* samples, std::int64_t frames,
                      std::optional<std::int64_t> at);
    bool append(OutputFile& out, int track, const float* samples, int frames,
                std::optional<MediaTime> at);

    Core& m_core;
    std::vector<bool> m_started;     // per track: its first sound was placed
    std::vector<Held> m_held;        // per track, until it is placed
    std::vector<std::int64_t> m_end; // per track: sample frames placed in the file
    std::vector<bool> m_lost;        // per track: its source is gone
};

} // namespace frambolt::screen_stream
