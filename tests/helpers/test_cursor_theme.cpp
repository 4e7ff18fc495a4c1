/*
 * Copies a cursor image out of Xcursor's memory into a plain struct that the caller owns.
 */
#include "test_cursor_theme.h"

#include <X11/Xcursor/Xcursor.h>

std::optional<ThemeCursorPicture> loadThemeCursor(const char* name, int size, const char* theme)
{
    // A null theme counts as empty too.
    XcursorImage* image = XcursorLibraryLoadImage(name, theme && *theme ? theme : nullptr, size);
    if (!image)
        return std::nullopt;
    ThemeCursorPicture picture;
    picture.width = int(image->width);
    picture.height = int(image->height);
    picture.hotX = int(image->xhot);
    picture.hotY = int(image->yhot);
    // Must come before the destroy, which frees the pixels; a 24 by 24 image copies 576 values.
    picture.argb.assign(image->pixels,
                        image->pixels + std::size_t(image->width) * std::size_t(image->height));
    XcursorImageDestroy(image);
    return picture;
}
