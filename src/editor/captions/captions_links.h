#pragma once

// What other controllers call on the captions: the selected camera clip's layout reset (layer
// timing's, on the caption styles: CaptionsController implements it), and caption
// generation's queue and the preview's AI task badges (audio clean-up's:
// CaptionGenerationController implements it).
//
// Thread contract: main thread only.

#include "editor/model/timeline/timeline_support_types.h"

#include <QString>

namespace frambolt {

class CameraClipLayoutReset {
public:
    virtual void resetSelectedCameraClipLayout() = 0;

protected:
    ~CameraClipLayoutReset() = default;
};

// Caption generation's queue run on once an audio clean-up is done, and the preview's AI task
// badges, which caption generation keeps for every AI run: shown or updated by ID, and removed.
class CaptionQueueAndBadges {
public:
    virtual void runNextQueuedCaptionGenerationRequestIfNeeded() = 0;
    virtual void showTaskBadge(PreviewAITaskItem item) = 0;
    virtual void removeTaskBadge(const QString& id) = 0;

protected:
    ~CaptionQueueAndBadges() = default;
};

} // namespace frambolt
