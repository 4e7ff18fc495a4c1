#pragma once

// The picture of a saved version: a frame of the media it starts with, at most 320 pixels on
// its longer side (a still that cannot be scaled while decoding is read whole).
//
// Thread contract: callable from any thread; it only reads files.

#include "project/project_version_store.h"

#include <QImage>

#include <optional>

namespace frambolt {

inline constexpr int kVersionPreviewMaximumPixels = 320;

// The movie's frame at the source time (past the end: its last frame), or the still; none
// when the file is missing or unreadable.
std::optional<QImage> projectVersionPreviewImage(const ProjectVersionPreviewSource& source);

} // namespace frambolt
