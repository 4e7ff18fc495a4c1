#pragma once

// The application's windows out of the way of a capture and back.
//
// Thread contract: main thread only.

#include "app/flows/recording/capture_presentation.h"
#include "capture/capture_options.h"

namespace frambolt {

// Hides the windows a capture in `mode` must not show (see
// CapturePresentation::hideWindowsForCapture) and returns them.
CaptureHiddenWindows hideApplicationWindowsForCapture(CaptureMode mode);
// Shows the windows again without activating them; those closed meanwhile are skipped.
void restoreApplicationWindows(const CaptureHiddenWindows& windows);

} // namespace frambolt
