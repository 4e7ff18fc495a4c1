#pragma once

// How the application's process keeps its resident memory near what it shows. The C library's
// allocator, left to itself, opens up to eight arenas per core (one more whenever two of the
// editor's decode and render threads meet on a lock) and serves frame-sized blocks from them once
// the first such block was freed; what an editor freed then stays resident in those arenas after
// it closed. The application caps the arenas at start, and hands the free pages of every arena
// back to the system a moment after an editor window closed, after a capture's card came up (the
// recording's capture and encoder threads have let go of their frames by then) and after the
// card closed.
//
// Thread contract: main thread only.

class QWidget;

namespace frambolt {

// At most kApplicationArenas arenas. Call once, before threads start.
inline constexpr int kApplicationArenas = 4;
void configureApplicationAllocator();

// Gives the allocator's free pages back to the system.
void releaseFreedMemory();

// A few seconds from now, once the threads that just ended have let go of their buffers,
// releaseFreedMemory.
void releaseFreedMemoryLater();

// Once `window` is destroyed and the threads it ended have let go of their buffers (a few
// seconds later), releaseFreedMemory.
void releaseFreedMemoryAfterClosing(QWidget& window);

} // namespace frambolt
