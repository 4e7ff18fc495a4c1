#pragma once

// How a process of this application ends once main() is done with its application object.
//
// Ending through exit() runs the static destructors of every library, and one of them is not
// safe: Qt Multimedia's PulseAudio engine (Qt 6.4, as Debian 12 ships it) is a global that
// disconnects from the sound server without holding its own main-loop lock while that loop's
// thread still runs, so now and then libpulse aborts on the half-freed connection
// ("Assertion 'm->io_events_please_scan == 0' failed", "Assertion 'pd' failed") after all the
// work of the run was saved. The process instead flushes its standard streams and ends
// without those destructors; the kernel closes the sound server's socket as it closes every
// other. Everything this application writes is flushed or closed by the objects main() owned,
// which are gone by then.
//
// Under LeakSanitizer the leak check that exit() would have made is made here first.
//
// Thread contract: main thread, after the application object is destroyed.

namespace frambolt {

[[noreturn]] void endProcess(int status);

} // namespace frambolt
