#pragma once

// What a feature that runs an optional helper program (the ffmpeg tool, Chromium) says when the
// program is not installed: the Debian package that brings it, which Frambolt's own package
// recommends, and the command that installs it.

#include <QString>

namespace frambolt {

// "Install it with “sudo apt install <package>”, then <afterwards>."
QString installHelperAdvice(const QString& package,
                            const QString& afterwards = QStringLiteral("try again"));

} // namespace frambolt
