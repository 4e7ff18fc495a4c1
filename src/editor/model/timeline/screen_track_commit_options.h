#pragma once

// How a commit of a new list of screen clips runs (see clips/screen_track_commit.h): whether
// it saves, whether the clips are laid end to end, and the trim gesture it belongs to.

#include "editor/model/timeline/timeline_rebase.h"

#include <optional>

namespace frambolt {

struct ScreenTrackCommitOptions {
    bool shouldAutosave = true;
    bool normalize = false; // lay the clips end to end from 0
    std::optional<ScreenClipTrimDependencyContext> screenTrimContext;
};

} // namespace frambolt
