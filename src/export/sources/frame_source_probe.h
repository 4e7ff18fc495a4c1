#pragma once

// The facts of a frame source as export and the editor read them: a still picture's from its
// header, a video's from the media probe (never decoded).
//
// Thread contract: callable from any thread; it reads the file, so never on the GUI thread.

#include "render/compositor/frame_plan.h"

#include <QUrl>

#include <optional>

namespace frambolt {

// None when the file cannot be read or a video file has no video.
std::optional<FrameSourceFacts> probedSourceFacts(const QUrl& url);

} // namespace frambolt
