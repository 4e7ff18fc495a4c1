#pragma once

#include <functional>

// The system beep of the capture pickers (a refused selection, a click where no window may
// be picked). The X server's bell is silent under Xvfb, so tests install an observer.
// Main thread only.
namespace frambolt::picker_beep {

void beep();
// Replaces the beep (null restores the bell).
void setBeepForTesting(std::function<void()> observer);

} // namespace frambolt::picker_beep
