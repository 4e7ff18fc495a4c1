#pragma once

// The desktop's autostart entry of the application: a desktop entry file in the user's
// autostart folder that starts the running executable at login.
//
// Thread contract: main thread only (it writes the user's config folder).

#include <QString>

#include <expected>

namespace frambolt::autostart_entry {

// $XDG_CONFIG_HOME/autostart/frambolt.desktop (~/.config when the variable is unset),
// resolved when called so a test's temporary home applies.
QString filePath();
// The Exec value that starts `executable` with no arguments (desktopEntryExecProgram): a path
// with spaces, quotes, dollars or backslashes stays one argument.
QString execValue(const QString& executable);
// The whole entry for `executable`.
QByteArray contents(const QString& executable);
// Writes the entry atomically (enabled) or removes it (disabled); an entry that already says
// the same is left alone. The error is a sentence naming what failed.
std::expected<void, QString> apply(bool enabled, const QString& executable);

} // namespace frambolt::autostart_entry
