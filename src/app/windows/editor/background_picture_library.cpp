/*
 * Hands out one shared picture source, held in a function-local static that C++ initializes once
 * even under concurrent first calls.
 */
#include "app/windows/editor/background_picture_library.h"

#include "app/services/resource_locator.h"

namespace frambolt {

std::shared_ptr<BackgroundPictures> applicationBackgroundPictures()
{
    static const auto pictures =
        std::make_shared<BackgroundPictures>(FramboltResourceLocator::resourceRoots());
    return pictures;
}

} // namespace frambolt
