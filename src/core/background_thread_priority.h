#pragma once

// Lets the calling thread run only on processor time no thread of normal priority wants
// (Linux's idle scheduling class): such a thread never delays one of normal priority, which
// takes its processor back the moment it wakes. For helpers that work ahead of a thread of
// normal priority through a queue with room to run ahead, so that the helpers fill the time
// it leaves and it never waits for a processor they hold.
//
// Thread contract: affects the calling thread only, for the rest of its life.

namespace frambolt {

// False when the system refused; the thread then keeps its priority.
bool runCurrentThreadInIdleTime();

// Lowers the calling thread's priority within the normal class (a nice level of 10): it
// yields to threads of normal priority whenever they want its processor, yet still runs
// ahead of every thread in idle time. For a helper whose work a normal thread waits for at
// its end, beside idle-time helpers that would otherwise take the time it needs.
// False when the system refused; the thread then keeps its priority.
bool runCurrentThreadBelowNormalPriority();

} // namespace frambolt
