#pragma once

// When the application hands the allocator's free pages back to the system
// (core/process_allocator, releaseFreedMemoryLater): a moment after an editor window closed,
// after a capture's card came up (the recording's capture and encoder threads have let go of
// their frames by then) and after the card closed.
//
// Thread contract: main thread only.

#include "core/process_allocator.h"

class QWidget;

namespace frambolt {

// Once `window` is destroyed and the threads it ended have let go of their buffers (a few
// seconds later), releaseFreedMemory.
void releaseFreedMemoryAfterClosing(QWidget& window);

} // namespace frambolt
