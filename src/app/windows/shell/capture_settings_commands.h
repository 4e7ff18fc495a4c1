#pragma once

#include "app/windows/capture/capture_settings_popover.h"
#include "app/windows/menus/tray_menu.h"

namespace frambolt {

class AppFlows;
class AppModel;

// The popover's commands on this machine: the screenshot, recording and window commands go
// through the same usage gate and recording flow as the menu's; windows are listed from the
// X server; captures are revealed in the file manager. The source toggles are the model's:
// switching an input on asks for its device in the source picker.
//
// Thread contract: main thread only.
CaptureSettingsCommands captureSettingsCommands(AppModel& model, AppFlows& flows,
                                                const MenuCommands& menu);

} // namespace frambolt
