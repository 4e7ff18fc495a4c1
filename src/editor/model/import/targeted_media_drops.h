#pragma once

// Which dropped files a single-purpose drop target takes: the background (its preview and its
// image and video pickers) and a rectangle's fill. Pictures and movies by extension, in the
// order given.
//
// Thread contract: pure functions, callable from any thread.

#include "project/zel_project_file.h"
#include "render/editor_options.h"

#include <QUrl>

#include <optional>
#include <vector>

namespace frambolt {

// The screen media of the list; with an expected type only its movies (video) or only its
// pictures (image).
std::vector<QUrl> supportedBackgroundMediaURLs(const std::vector<QUrl>& urls,
                                               std::optional<EditorMediaType> expectedMediaType);

// Pictures for an image fill, movies for a video fill, nothing for the other styles.
std::vector<QUrl> supportedAnnotationRectFillMediaURLs(const std::vector<QUrl>& urls,
                                                       AnnotationRectFillStyle targetStyle);

} // namespace frambolt
