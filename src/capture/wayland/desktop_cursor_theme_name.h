#pragma once

// Which cursor theme the desktop draws its pointer from: the theme its own settings name (GNOME's
// org.gnome.desktop.interface cursor-theme, KDE's kcminputrc [Mouse] cursorTheme), else the
// theme XCURSOR_THEME names (what sway and other compositors draw with), else the machine's
// default theme. The machine's default says nothing of a desktop's choice: installing another
// desktop's packages may change it.

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace frambolt {

// What the desktop's settings say, read once.
struct CursorThemeSettings {
    QString currentDesktop;            // XDG_CURRENT_DESKTOP: names separated by colons
    std::optional<QString> gnomeTheme; // GNOME's setting; none without its schema
    std::optional<QString> kdeTheme;   // KDE's setting; none without the file or the key
    QString xcursorTheme;              // XCURSOR_THEME
};

// The theme's name; empty for the machine's default. A desktop's own setting counts on that
// desktop only (GNOME's schema is installed and answers its default on other desktops too).
// Pure; any thread.
QString chosenCursorTheme(const CursorThemeSettings& settings);

// Reads the settings of `environment` (its XDG_CURRENT_DESKTOP, XCURSOR_THEME and
// XDG_CONFIG_HOME / HOME for KDE's file) and GNOME's through GSettings, each desktop's on that
// desktop only. Reads files; any thread.
CursorThemeSettings readCursorThemeSettings(
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace frambolt
