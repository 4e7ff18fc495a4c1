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

} // namespace frambolt
