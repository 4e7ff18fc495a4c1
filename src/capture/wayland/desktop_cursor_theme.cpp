/*
 * Loads the cursor theme's pictures through Xcursor, reduces them to signatures tagged with a
 * kind, and matches a live cursor bitmap against that list. The caller carries the list from the
 * loading step to the matching step, as no state is kept here between calls. List order follows
 * the name table and settles ties, since matching stops at the first hit.
 */
#include "capture/wayland/desktop_cursor_theme.h"

#include <QImage>

#include <cstring>
#include <memory>

// Xlib's macros (None, Bool, Status, …) reach no other file: this one is compiled on its own.
#include <X11/Xcursor/Xcursor.h>

namespace frambolt {
namespace {

// The cursor names themes give each kind (freedesktop names first, then the X core ones).
struct ThemeName {
    const char* name;
    MouseTraceCursorKind kind;
};
// Order matters when a theme uses one picture for several names: if "default" and "copy" look the
// same with the same hotspot, both are listed and the arrow wins.
constexpr ThemeName themeNames[] = {
    {"default", MouseTraceCursorKind::arrow},
    {"left_ptr", MouseTraceCursorKind::arrow},
    {"text", MouseTraceCursorKind::iBeam},
    {"xterm", MouseTraceCursorKind::iBeam},
    {"pointer", MouseTraceCursorKind::pointingHand},
    {"hand2", MouseTraceCursorKind::pointingHand},
    {"grab", MouseTraceCursorKind::openHand},
    {"openhand", MouseTraceCursorKind::openHand},
    {"grabbing", MouseTraceCursorKind::closedHand},
    {"closedhand", MouseTraceCursorKind::closedHand},
    {"crosshair", MouseTraceCursorKind::crosshair},
    {"cross", MouseTraceCursorKind::crosshair},
    {"alias", MouseTraceCursorKind::dragLink},
    {"dnd-link", MouseTraceCursorKind::dragLink},
    {"copy", MouseTraceCursorKind::dragCopy},
    {"dnd-copy", MouseTraceCursorKind::dragCopy},
    {"not-allowed", MouseTraceCursorKind::operationNotAllowed},
    {"no-drop", MouseTraceCursorKind::operationNotAllowed},
    {"dnd-no-drop", MouseTraceCursorKind::operationNotAllowed},
};

// Themed cursors are at most this big; a larger picture is none of them.
constexpr int largestSide = 1024;

struct ImageDeleter {
    void operator()(XcursorImage* image) const { XcursorImageDestroy(image); }
};

} // namespace

std::vector<std::pair<CursorSignature, MouseTraceCursorKind>>
desktopCursorThemeSignatures(int pixelSize, const QString& theme)
{
    std::vector<std::pair<CursorSignature, MouseTraceCursorKind>> signatures;
    // Sizes such as 0 or 1025 give an empty list before any file is read.
    if (pixelSize <= 0 || pixelSize > largestSide)
        return signatures;
    // Declared outside the loop because constData() points into it on each load.
    const QByteArray themeName = theme.toUtf8();
    for (const ThemeName& entry : themeNames) {
        const std::unique_ptr<XcursorImage, ImageDeleter> loaded(XcursorLibraryLoadImage(
            entry.name, themeName.isEmpty() ? nullptr : themeName.constData(), pixelSize));
        // The theme's nearest size may differ from the one requested, so the result is checked
        // too, before the casts to int and the allocation. A name that fails is skipped and the
        // rest still load.
        if (!loaded || !loaded->pixels || loaded->width == 0 || loaded->height == 0 ||
            loaded->width > unsigned(largestSide) || loaded->height > unsigned(largestSide))
            continue;
        // Xcursor pixels are premultiplied ARGB words, one per pixel.
        QImage image(int(loaded->width), int(loaded->height), QImage::Format_ARGB32_Premultiplied);
        // Source rows are packed: at width 24, row 2 starts at word 48 and 96 bytes are copied.
        // scanLine finds the target row by the image's own stride.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), loaded->pixels + std::size_t(y) * loaded->width,
                        std::size_t(loaded->width) * 4);
        if (const auto signature = CursorSignatures::signature(
                image, QPointF(double(loaded->xhot), double(loaded->yhot))))
            signatures.emplace_back(*signature, entry.kind);
    }
    return signatures;
}

MouseTraceCursorKind
desktopCursorKind(const LiveCursorImage& cursor,
                  const std::vector<std::pair<CursorSignature, MouseTraceCursorKind>>& theme)
{
    const auto live = CursorSignatures::signature(cursor.image, cursor.hotspot);
    if (live) {
        // Dereferences live, so it may only be called inside this branch.
        const auto placed = [&](const CursorSignature& known) {
            return known.pixelWidth == live->pixelWidth && known.pixelHeight == live->pixelHeight &&
                   known.hotSpotX == live->hotSpotX && known.hotSpotY == live->hotSpotY;
        };
        // Exact pixels are tried over the whole list first, so an earlier entry that shares only
        // the silhouette can't beat a later exact one.
        for (const auto& [known, kind] : theme)
            if (placed(known) && known.pixelHash == live->pixelHash)
                return kind;
        // An unset shapeHash is no evidence, so two pictures without one don't match here.
        for (const auto& [known, kind] : theme)
            if (placed(known) && known.shapeHash && known.shapeHash == live->shapeHash)
                return kind;
    }
    // Also reached when the bitmap yields no signature or the theme list is empty.
    return LiveCursorKind::kindOf(cursor);
}

} // namespace frambolt
