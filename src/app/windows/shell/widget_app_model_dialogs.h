#pragma once

#include "app/model/services/app_model_dialogs.h"

#include <memory>

namespace frambolt {

// The app model's dialogs as Qt widgets: non-native file dialogs (so every desktop shows the
// message), a list of sources, a question box, and the file manager for folders and files.
//
// Thread contract: main thread only.
std::shared_ptr<AppModelDialogs> widgetAppModelDialogs();

} // namespace frambolt
