#pragma once

// One log line when the first of the application's windows is shown on the screen (the main
// window, or the recording bar of a signed-in start), with the time since the process began:
// how long a start kept its user waiting, read from the log.
//
// Thread contract: main thread only.

class QElapsedTimer;

namespace frambolt {

// Watches the application's windows until the first one is exposed, logs "First window shown
// (<its title>, <its size>) <n> ms after the start" and stops watching. `sinceStart` was
// started when the process began.
void logFirstWindowShown(const QElapsedTimer& sinceStart);

} // namespace frambolt
