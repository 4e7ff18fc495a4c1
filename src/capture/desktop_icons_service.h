#pragma once

namespace frambolt {

// Hides the desktop's icons while a capture runs and shows them again afterwards. X11
// desktops have no common way to do this (each file manager draws its desktop its own way),
// so here the service reports that it cannot, and hiding and restoring do nothing: the
// option "Hide desktop icons while capturing" is shown disabled. It never ends or restarts
// another program to get there.
//
// Main thread only.
class DesktopIconService {
public:
    // Whether hiding works on this desktop, and why not, for the controls that show the option
    // disabled.
    static bool isSupported() { return false; }
    static constexpr const char* kUnsupportedReason =
        "This desktop has no common way to hide its icons.";

    // Both do nothing here; the first call logs once that the desktop does not allow it.
    void hideIcons();
    void restoreIconsIfNeeded();

    bool iconsWereHiddenByApp() const { return m_iconsWereHiddenByApp; }

private:
    bool m_iconsWereHiddenByApp = false; // stays false while hiding is not supported
};

} // namespace frambolt
