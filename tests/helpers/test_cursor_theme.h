#pragma once

// The tests' portal backend's reading of the desktop's cursor theme, apart from its other
// code so that Xlib's macros reach none of it.

#include <cstdint>
#include <optional>
#include <vector>

struct ThemeCursorPicture {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> argb; // premultiplied, as the theme's files hold them
};

// The picture of cursor `name` at `size` pixels in `theme` (empty: the default theme, whatever
// the machine makes it); none when no theme has it.
std::optional<ThemeCursorPicture> loadThemeCursor(const char* name, int size, const char* theme);
