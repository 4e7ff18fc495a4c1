#pragma once

// Writing a program into a desktop entry's Exec key.

#include <QString>

namespace frambolt {

// The Exec value's first word that starts `program`: the path as it is when it holds none of
// the characters the desktop entry format reserves, else quoted with ", `, $ and \ escaped
// inside the quotes; a percent sign is doubled and the value's backslashes escaped once more.
// A bare path matters: xdg-open without a desktop environment splits Exec at spaces and takes
// quotes for part of the program's name.
QString desktopEntryExecProgram(const QString& program);

} // namespace frambolt
