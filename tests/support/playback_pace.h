#pragma once

// Measuring a play as it went: when the playhead (or a presented frame) was where on the wall
// clock, how well it kept pace around a time, and the sound streams the sound server plays.

#include <algorithm>
#include <cmath>
#include <utility>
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

// How the pictures went across a cut, in the media time they show rather than on the wall
// clock, so a loaded machine that runs everything late does not change it: `shown` holds the
// timeline times of the distinct frames presented, in the order they were presented.
struct CutCrossing {
    bool measured = false; // frames were presented from before the cut to `reach` past it
    // The largest step between two consecutive frames whose steps touch the span within
    // `reach` of the cut (a step back counts by its size).
    double largestStep = 0;
    double firstAfter = 0; // the first frame presented at or after the cut
};
CutCrossing crossingAt(const std::vector<double>& shown, double cut, double reach);
// The largest step between consecutive frames farther than `reach` from every cut and past the
// first `reach` of playing: how this machine paced the pictures where nothing was crossed, the
// measure a crossing's steps are held to when the machine, not the cut, drops frames.
double largestStepAwayFrom(const std::vector<double>& shown, const std::vector<double>& cuts,
                           double reach);
// The largest step between consecutive frames around a cut (as crossingAt measures it) beyond
// what a stall of the whole main thread explains. `playheadSteps[i]` is the largest single move
// of the playhead between the presentations of frames i - 1 and i: one `tick` of the clock
// while the main thread keeps up, the whole stall when the machine held it up and it ran
// neither the clock nor the pictures, after which skipping the frames it owed kept time. Each
// step counts less that stall beyond one tick, up to the longest the playhead moved at once
// away from every cut in the same play: a stall at the cut longer than any the machine made
// elsewhere is the cut's own and is not excused.
double largestStepBeyondStalls(const std::vector<double>& shown,
                               const std::vector<double>& playheadSteps, double cut,
                               const std::vector<double>& cuts, double reach, double tick);
// Collects the `playheadSteps` largestStepBeyondStalls reads, beside a list of presented frames:
// moved() at every move of the playhead, shown() after each frame added to the list.
class PlayheadSteps {
public:
    explicit PlayheadSteps(double playhead) : m_last(playhead) {}
    void moved(double playhead)
    {
        m_largest = std::max(m_largest, std::abs(playhead - m_last));
        m_last = playhead;
    }
    void shown() { m_steps.push_back(std::exchange(m_largest, 0.0)); }
    const std::vector<double>& steps() const { return m_steps; }

private:
    double m_last;
    double m_largest = 0;
    std::vector<double> m_steps;
};

// The largest step a crossing may take between consecutive frames: two frame intervals where
// the machine kept up (`elsewhere` at most that), else one interval more than it took away
// from the cuts. A cut that holds the picture while the sound runs on jumps far past either.
double crossingStepBound(double interval, double elsewhere);

// The sound streams the sound server of $PULSE_SERVER plays (pactl), read without holding up
// the event loop; -1 when pactl did not answer.
int playingSoundStreams();

} // namespace frambolt::test
