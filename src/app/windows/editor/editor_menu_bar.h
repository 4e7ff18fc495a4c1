#pragma once

#include "app/windows/menus/tray_menu.h"

class QMenuBar;
class QWidget;

namespace frambolt {

class CaptureControl;
class SettingsStore;
class EditorWindowNotices;

// Fills an editor window's menu bar with the application menu ("Frambolt": settings, "Check
// for Updates...", quit), File ("Open Project...", "Open Recent", "Save to Version History",
// "Duplicate Project"), Capture ("Select Display", "Select Window", "Select Area" with the
// stored global shortcuts, and while recording the pause or resume and stop commands) and
// Window ("Minimize", "Show Code", "Show Logs"). "Open Recent" is read from disk each time
// the File menu opens; the Capture menu follows the capture flow's recording state and the
// stored shortcuts in `settings`. Without them the Capture menu has only the three selection
// commands with the default shortcuts. "Save to Version History" and "Duplicate Project" are
// announced on `notices` for the focused editor window; `notices` outlives the bar.
//
// Thread contract: main thread only.
void buildEditorMenuBar(QMenuBar& bar, QWidget& window, const SettingsStore* settings,
                        const CaptureControl* recording, EditorWindowNotices& notices,
                        const MenuCommands& commands);

} // namespace frambolt
