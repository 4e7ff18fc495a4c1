/*
 * Picks a cursor theme in two separate steps. readCursorThemeSettings gathers what the
 * environment, GSettings and KDE's file say, and chosenCursorTheme then decides from that struct
 * alone, without reading anything. Both test the desktop with isGnomeLike and isKde, so a setting
 * is consulted on the same desktops it was read for.
 */
#include "capture/wayland/desktop_cursor_theme_name.h"

#include "capture/wayland/gnome_interface_setting.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

namespace frambolt {
namespace {

// Compares whole entries of the colon list, ignoring case: "ubuntu:gnome" splits into "ubuntu" and
// "gnome", and the second matches "GNOME". An empty list matches nothing.
bool isDesktop(const QString& currentDesktop, std::initializer_list<const char*> names)
{
    for (const QString& desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        for (const char* name : names)
            if (desktop.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

// A theme name is one folder's name: nothing that leaves the icon folders.
std::optional<QString> usableName(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    // Trimming comes first, so a name of blanks counts as no name and the caller moves on to its
    // next source.
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')) || trimmed == QLatin1String("..") ||
        trimmed.size() > 255)
        return std::nullopt;
    return trimmed;
}

// GNOME's kin read GNOME's interface settings.
bool isGnomeLike(const QString& currentDesktop)
{
    return isDesktop(currentDesktop,
                     {"GNOME", "GNOME-Classic", "GNOME-Flashback", "Unity", "Budgie", "Pantheon"});
}

bool isKde(const QString& currentDesktop)
{
    return isDesktop(currentDesktop, {"KDE"});
}

} // namespace

QString chosenCursorTheme(const CursorThemeSettings& settings)
{
    // A missing or unusable setting falls through rather than ending the choice. On a desktop
    // listing both kinds, GNOME's theme is tried before KDE's, then XCURSOR_THEME.
    if (isGnomeLike(settings.currentDesktop))
        if (const auto name = usableName(settings.gnomeTheme))
            return *name;
    if (isKde(settings.currentDesktop))
        if (const auto name = usableName(settings.kdeTheme))
            return *name;
    return usableName(settings.xcursorTheme).value_or(QString());
}

CursorThemeSettings readCursorThemeSettings(const QProcessEnvironment& environment)
{
    CursorThemeSettings settings;
    settings.currentDesktop = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    settings.xcursorTheme = environment.value(QStringLiteral("XCURSOR_THEME"));
    // Each desktop's settings are read on that desktop only: GSettings elsewhere may have no
    // store but memory (and says so on standard error).
    if (isGnomeLike(settings.currentDesktop)) {
        if (const auto gnome = gnomeInterfaceSetting("cursor-theme"))
            settings.gnomeTheme = QString::fromStdString(*gnome);
    }
    if (!isKde(settings.currentDesktop))
        return settings;
    QString config = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    // An empty XDG_CONFIG_HOME counts as unset: with HOME=/home/u the file is
    // /home/u/.config/kcminputrc. With HOME empty too, KDE's file is not looked for, as its path
    // would be relative.
    if (config.isEmpty() && !environment.value(QStringLiteral("HOME")).isEmpty())
        config =
            QDir(environment.value(QStringLiteral("HOME"))).filePath(QStringLiteral(".config"));
    if (!config.isEmpty()) {
        const QString file = QDir(config).filePath(QStringLiteral("kcminputrc"));
        const QSettings kde(file, QSettings::IniFormat);
        if (const QVariant theme = kde.value(QStringLiteral("Mouse/cursorTheme")); theme.isValid())
            settings.kdeTheme = theme.toString();
    }
    return settings;
}

} // namespace frambolt
