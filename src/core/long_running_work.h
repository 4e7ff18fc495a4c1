#pragma once

// Work that holds a thread for long (an export, a transcode) on Qt's global thread pool.
//
// Qt's own image operations (smooth scaling, conversions, the painter drawing a scaled image)
// split their rows into tasks on that pool and wait for them, also from threads of our own.
// A pool of one thread per processor that long work fills leaves those tasks nowhere to run:
// on a one-processor machine a single export, on two processors an export beside another long
// task, would wait for ever on its own drawing. Long work therefore runs on a thread the pool
// adds for it, so that the threads short tasks wait for stay free.
//
// Runs on the global pool still, so QCoreApplication waits for it at its end as for the
// pool's other tasks.

#include <functional>

namespace frambolt {

// Any thread: starts `work` on a thread of Qt's global pool that the pool adds for as long as
// the work runs.
void startLongRunningWork(std::function<void()> work);

} // namespace frambolt
