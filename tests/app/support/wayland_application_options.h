#pragma once

// The in-process application as a Wayland desktop's user runs it: its screen recording and
// pointer trace through that desktop's portal.

#include "app/model/app_model.h"

#include <memory>

namespace frambolt {
class WaylandDesktopScreen;
} // namespace frambolt

namespace frambolt::test {

// Options for a model on the files of the current (temporary) home (see modelOptions) whose
// screen capture and pointer trace use `screen`, with an account state that never changes and
// dialogs that take their first choice.
AppModelOptions waylandApplicationOptions(std::shared_ptr<WaylandDesktopScreen> screen);

} // namespace frambolt::test
