#pragma once

// The commands of the recording cursor's custom image a window offers: choose one, or go back
// to none. RecordingCursorImage is the one the application runs.
//
// Thread contract: main thread only.

namespace frambolt {

class CursorImageChoice {
public:
    virtual ~CursorImageChoice() = default;
    // Asks for an image and, when one is chosen, makes it the recording cursor.
    virtual void chooseRecordingCursorCustomImage() = 0;
    // Forgets the image; a custom cursor style falls back to the default.
    virtual void clearRecordingCursorCustomImage() = 0;
};

} // namespace frambolt
