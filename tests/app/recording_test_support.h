#pragma once

// The state the end-to-end recordings start from.

#include "app/app_model.h"

namespace frambolt::test {

// Signs a user in and keeps recordings small and quick: 720p at 30 fps, not optimised after
// recording.
inline void signInForShortRecordings(AppModel& model)
{
    model.applyAuthState({FramboltAuthStatus::signedIn(),
                          FramboltAuthenticatedUser{"uid-1", "ada@example.test", {}},
                          FramboltUserProfile{}});
    model.setCapturePreference(&CapturePreferences::recordingResolution, RecordingResolution::p720);
    model.setCapturePreference(&CapturePreferences::frameRate, RecordingFrameRate::fps30);
    model.setCapturePreference(&CapturePreferences::optimizeVideoAfterRecording, false);
}

} // namespace frambolt::test
