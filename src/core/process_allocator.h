#pragma once

// How the process keeps its resident memory near what it holds. The C library's allocator,
// left to itself, opens up to eight arenas per core, one whenever two threads meet on a lock,
// and serves frame-sized blocks from them once the first such block was freed. Trimming gives
// back the free blocks inside every arena, but not the free stretch at the end of an arena
// other than the first: its threads hand that back only once it grows past twice the largest
// block freed so far (tens of megabytes for frames). With four arenas, a 12 s 1440p60
// recording left 60 to 90 MB more resident after its card closed than before it, most of it its
// encoder's freed buffers; with one, about 15.
//
// So the process keeps one arena. Its threads still take their small blocks from caches of
// their own, and the frame-sized blocks they meet on its lock for are a few per frame (an
// export measured no slower for it).
//
// Thread contract: configureProcessAllocator once on the main thread before other threads
// start; releaseFreedMemory on any thread; releaseFreedMemoryLater on the main thread of a
// running application.

namespace frambolt {

inline constexpr int kProcessArenas = 1;

// At most kProcessArenas arenas. The application calls it first thing, and so do the
// benchmarks that measure what it runs (an export, a recording, playback).
void configureProcessAllocator();

// Gives the allocator's free pages back to the system.
void releaseFreedMemory();

// A few seconds from now, once the threads that just ended have let go of their buffers,
// releaseFreedMemory. What frees much and then rests calls it when it ends: an editor window
// closing, a recording's card, an export.
void releaseFreedMemoryLater();

} // namespace frambolt
