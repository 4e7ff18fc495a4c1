#pragma once

// What a start says when another copy holds the single-instance lock but took none of its
// files within the wait (that copy is still closing, or does not answer): said on screen, as
// a start from the desktop has no terminal to read.
//
// Thread contract: main thread only, with a QApplication.

#include <QString>

namespace frambolt {

QString anotherCopyStillRunningTitle();
// Shows the notice and returns once the user has closed it.
void showAnotherCopyStillRunning();

} // namespace frambolt
