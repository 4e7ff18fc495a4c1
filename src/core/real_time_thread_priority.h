#pragma once

// Raises the calling thread above the ordinary priority, for work that loses data when it runs
// late (grabbing the screen, reading a camera or a microphone, encoding a recording while it
// runs): such a thread then takes a processor ahead of the ordinary threads of this and other
// programs, and far ahead of background work (runCurrentThreadInIdleTime). Its demand is
// bounded by the stream it keeps up with, so it never holds the processor for long.
//
// Linux gives each thread a nice value of its own. A program may lower a thread's nice value
// only as far as its RLIMIT_NICE allows (or with CAP_SYS_NICE); where neither allows anything,
// the thread stays at the ordinary level. Threads the raised thread starts afterwards (an
// encoder's own threads, for instance) inherit its level.
//
// Thread contract: affects the calling thread only, for the rest of its life.

namespace frambolt {

// The nice value real-time threads ask for: about nine times the processor share of an
// ordinary thread where both want a processor.
inline constexpr int realTimeThreadNice = -10;

// Gives the nice value the calling thread runs at afterwards (realTimeThreadNice, the lowest
// value the system allows, or the unchanged one when it allows none lower).
int raiseCurrentThreadForRealTimeWork();

// The nice value of threads that must act at a given moment and do little each time (the
// screen grabber, which loses a frame when it reads the screen after its slot): above the
// real-time level, so that such a thread takes a processor at once even from the threads it
// feeds (an encoder's, which may keep every processor busy for a while).
inline constexpr int punctualThreadNice = -19;

// As raiseCurrentThreadForRealTimeWork, to punctualThreadNice.
int raiseCurrentThreadForPunctualWork();

// The nice value of the calling thread.
int currentThreadNice();

} // namespace frambolt
