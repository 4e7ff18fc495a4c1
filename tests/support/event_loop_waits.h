#pragma once

// Waiting on the main event loop in tests that drive a real X server, and sending it key
// presses with xdotool.

#include <QString>

#include <functional>

namespace frambolt::test {

// Runs the event loop until `done` holds or `timeoutMs` pass; the final value of `done`.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000);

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
