#pragma once

// A string of GNOME's interface settings (org.gnome.desktop.interface), read through GSettings.
// Kept apart from Qt's headers: GLib's names clash with Qt's keywords.

#include <optional>
#include <string>

namespace frambolt {

// The value of the string `key`; none when the schema or the key is not installed. Any thread.
std::optional<std::string> gnomeInterfaceSetting(const char* key);

} // namespace frambolt
