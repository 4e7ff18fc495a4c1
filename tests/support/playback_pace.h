#pragma once

// Measuring a play as it went: when the playhead (or a presented frame) was where on the wall
// clock, how well it kept pace around a time, and the sound streams the sound server plays.

#include <vector>

namespace frambolt::test {

// When the playhead was where, on the wall clock (seconds both).
struct PlayheadSample {
    double wall = 0;
    double playhead = 0;
};

// How well the playhead kept pace with the wall clock over the half second around a time:
// the longest it stood still beyond what it advanced, and how far it fell behind in all.
struct Pace {
    bool measured = false;
    double stall = 0;
    double lag = 0;
};

// The pace over the samples whose playhead lies within a quarter second of `time`; not
// measured when the samples do not reach that far.
Pace paceAround(const std::vector<PlayheadSample>& samples, double time);

// The sound streams the sound server of $PULSE_SERVER plays (pactl), read without holding up
// the event loop; -1 when pactl did not answer.
int playingSoundStreams();

} // namespace frambolt::test
