#pragma once

#include "app/model/services/app_model_dialogs.h"

#include <memory>

namespace frambolt {

class ToastService;

// The app model's dialogs as Qt widgets: non-native file dialogs (so every desktop shows the
// message), a list of sources, a question box, and the file manager for folders and files (a
// toast of `toasts`, which outlives the dialogs, names what no file manager shows).
//
// Thread contract: main thread only.
std::shared_ptr<AppModelDialogs> widgetAppModelDialogs(ToastService& toasts);

} // namespace frambolt
