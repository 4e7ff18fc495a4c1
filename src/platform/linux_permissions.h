#pragma once

#include "platform/permission_types.h"

#include <QString>

namespace frambolt {

// What this desktop lets the application capture, found by trying the capabilities
// themselves; nothing prompts the user.
//
// Thread contract: any thread; each call opens and closes its own connections.
namespace linux_permissions {

// The outcome of the screen probe, with the sentence shown when it is denied.
struct ScreenProbe {
    PermissionState state = PermissionState::denied;
    QString reason;
};

// Screen capture: an X11 display is reachable with the SHM, XFIXES and Composite
// extensions. A Wayland-only session is denied with a sentence saying screen capture needs
// an X11 session.
ScreenProbe probeScreen();

// Synthetic input and global keys: the XTEST extension is present and a key can be grabbed
// on the root window (the grab is released at once).
bool probeAccessibility();

// Camera: a /dev/video* node opens for reading. `notDetermined` when there is no node,
// `denied` when every node refuses to open.
PermissionState probeCamera();

// Microphone: the PulseAudio server answers and lists at least one source that is not a
// monitor of an output. `notDetermined` when no server answers, `denied` when it has no
// input source.
PermissionState probeMicrophone();

// The help text shown in place of a settings pane for each capability.
QString helpText(const QString& destinationName);

} // namespace linux_permissions

} // namespace frambolt
