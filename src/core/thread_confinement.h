#pragma once

// Holds threads to the processors the user left this process (what `taskset` or a cpuset
// allows). Some encoders pin each thread they start to a whole NUMA node themselves (x265
// does, for its worker pool and frame threads), which puts them back on processors the user
// took away. A thread pins itself once, as it starts, so re-pinning now and then keeps every
// thread where it belongs: the threads started since the last look are caught at the next.
//
// Thread contract: one object per caller thread; confine() may be called from any one thread.

#include <QtGlobal>

#include <array>
#include <chrono>
#include <cstdint>
#include <set>

namespace frambolt {

// How many processors the calling thread may run on, at least 1.
int allowedProcessorCount();
// Whether the calling thread may run on fewer processors than the machine has online: only
// then can a thread that pins itself to a NUMA node leave the allowed set.
bool isHeldToSomeProcessors();

class ThreadConfinement {
public:
    // The threads of another process (a child this process started), all of them, held to the
    // processors the calling thread may run on.
    static ThreadConfinement ofProcess(qint64 processId);
    // The threads this process starts from now on (those running now are left alone), held to
    // the processors the calling thread may run on.
    static ThreadConfinement ofThreadsStartedFromNow();

    // False when the calling thread may run on every online processor: nothing can escape,
    // and confine() does nothing.
    bool isNeeded() const { return m_needed; }
    // Re-pins each watched thread that may run outside the allowed set; the number re-pinned.
    int confine();
    // confine(), unless it ran less than `interval` ago; the number re-pinned.
    int confineAtMostEvery(std::chrono::milliseconds interval);

private:
    ThreadConfinement(qint64 processId, bool ownProcess);

    qint64 m_processId = 0;
    bool m_needed = false;
    // A processor set as the kernel's affinity calls spell it (cpu_set_t: 1024 bits).
    std::array<std::uint64_t, 16> m_allowed{};
    std::set<qint64> m_leftAlone; // threads of this process running when it was made
    std::chrono::steady_clock::time_point m_lastConfined{};
};

} // namespace frambolt
