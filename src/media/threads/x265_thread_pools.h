#pragma once

// The x265 encoder's worker pool sized to the processors this process may run on. Left alone,
// x265 starts one worker per processor of each NUMA node and pins every worker and frame
// thread to its whole node, whatever `taskset` left the process. The size is only half of
// the remedy: the threads are still pinned to the node, and ThreadConfinement (core) holds
// them to the allowed processors once they run.
//
// Thread contract: any thread; reads the calling thread's processor set.

#include <QString>

namespace frambolt {

// "pools=N", N the processors the calling thread may run on, when that is fewer than the
// machine has online; else empty (every processor of the node is this process's).
QString x265PoolParameter();

// `parameters` (an x265-params list, "key=value" joined by ':', may be empty) with the pool
// size appended when there is one.
QString withX265PoolParameter(const QString& parameters);

} // namespace frambolt
