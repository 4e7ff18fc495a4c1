#pragma once

// Waiting on the main event loop in tests that drive a real X server, and sending it key
// presses with xdotool.

#include <QString>

#include <functional>

namespace frambolt::test {

// Runs the event loop until `done` holds or `timeoutMs` pass; whether it held (`done` is not
// asked again once it held). A wait that holds returns as soon as it does, so the limit only
// says when to give up: long enough for a machine with every core busy (the suite runs beside
// builds), where a window manager's answer or a worker's first frame can take several seconds.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000);

// Runs the event loop for `ms`, for events that may still arrive (or must not).
void spinEventLoop(int ms);

// Lets events that would arrive settle, for checks that something did not happen.
inline void settle()
{
    spinEventLoop(300);
}

// Presses keys with xdotool ("ctrl+shift+1", "Escape"); a failed run fails the test.
void pressKeys(const QString& keys);

} // namespace frambolt::test
