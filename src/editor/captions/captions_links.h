#pragma once

// What layer timing calls on the caption styles: the selected camera clip's layout reset.
// CaptionsController implements it.
//
// Thread contract: main thread only.

namespace frambolt {

class CameraClipLayoutReset {
public:
    virtual void resetSelectedCameraClipLayout() = 0;

protected:
    ~CameraClipLayoutReset() = default;
};

} // namespace frambolt
