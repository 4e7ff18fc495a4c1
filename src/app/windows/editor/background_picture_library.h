#pragma once

// The application's one source of background pictures, looking in the application's own
// resource folders (see resource_locator.h), shared by the preview and every export.

#include "render/backgrounds/background_pictures.h"

#include <memory>

namespace frambolt {

// Created on first use; any thread.
std::shared_ptr<BackgroundPictures> applicationBackgroundPictures();

} // namespace frambolt
