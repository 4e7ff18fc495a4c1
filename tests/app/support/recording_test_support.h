#pragma once

// The state the end-to-end recordings start from.

#include "app/model/app_model.h"

namespace frambolt::test {

// Signs a user in and keeps recordings small and quick: 720p at 30 fps, not optimised after
// recording.
inline void signInForShortRecordings(AppModel& model)
{
    model.accountSession().applyAuthState(
        {FramboltAuthStatus::signedIn(), FramboltAuthenticatedUser{"uid-1", "ada@example.test", {}},
         FramboltUserProfile{}});
    model.preferences().setCapturePreference(&CapturePreferences::recordingResolution,
                                             RecordingResolution::p720);
    model.preferences().setCapturePreference(&CapturePreferences::frameRate,
                                             RecordingFrameRate::fps30);
    model.preferences().setCapturePreference(&CapturePreferences::optimizeVideoAfterRecording,
                                             false);
}

} // namespace frambolt::test
