/*
 * Checks how a desktop's pointer picture is matched to a cursor kind, and how the theme it is
 * matched against gets its name. The matching runs on drawn images and a hand-made list of
 * signatures, so it needs no installed theme. The choice of name is tried first on settings filled
 * in by hand, then on settings read from a temporary configuration directory and a made-up
 * environment. Only the last test asks the machine's own GSettings, so its result depends on what
 * is installed.
 */
#include "capture/wayland/desktop_cursor_theme.h"
#include "capture/wayland/desktop_cursor_theme_name.h"
#include "capture/wayland/gnome_interface_setting.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// A 20x20 bar, opaque, of `colour` with a soft edge of `edge` alpha.
QImage bar(QRgb colour, int edge)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without the fill the silhouette around the bar
    // would be random.
    image.fill(Qt::transparent);
    for (int y = 2; y < 18; ++y) {
        for (int x = 8; x < 12; ++x)
            image.setPixel(x, y, colour);
        // In this format setPixel stores the value as given, so a translucent pixel has to come
        // premultiplied. An opaque colour is the same either way.
        image.setPixel(7, y, qPremultiply(qRgba(0, 0, 0, edge)));
    }
    return image;
}

// A desktop may send its theme's picture premultiplied again, or with other rounding: the
// pixels differ, the silhouette and the hotspot do not.
TEST(DesktopCursorTheme, ABitmapIsTheThemesShapeOfItsSizeHotspotAndSilhouette)
{
    const QImage themed = bar(qRgba(0, 0, 0, 255), 100);
    const auto signature = CursorSignatures::signature(themed, QPointF(10, 2));
    ASSERT_TRUE(signature);
    const std::vector<std::pair<CursorSignature, MouseTraceCursorKind>> theme = {
        {*signature, MouseTraceCursorKind::iBeam}};
    // Each mismatch changes one thing. The 20x19 copy drops only row 19, which is empty because
    // the bar ends at row 17, so the size alone turns the result into the arrow, the answer when
    // nothing matches.
    const struct {
        const char* what;
        QImage image;
        QPoint hotspot;
        MouseTraceCursorKind kind;
    } cases[] = {
        {"its own pixels", themed, {10, 2}, MouseTraceCursorKind::iBeam},
        {"other edge pixels", bar(qRgba(0, 0, 0, 255), 60), {10, 2}, MouseTraceCursorKind::iBeam},
        {"another hotspot", themed, {3, 3}, MouseTraceCursorKind::arrow},
        {"another size", themed.copy(0, 0, 20, 19), {10, 2}, MouseTraceCursorKind::arrow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopCursorKind(LiveCursorImage{c.image, c.hotspot, {}}, theme), c.kind)
            << c.what;
    EXPECT_EQ(desktopCursorKind(LiveCursorImage{themed, {10, 2}, {}}, {}),
              MouseTraceCursorKind::arrow)
        << "without a theme nothing tells the bar from the arrow";
}

// The desktop's own setting names the theme its pointer is drawn from; the machine's default
// theme (which another desktop's packages may change) only where nothing names one.
TEST(DesktopCursorTheme, TheDesktopsOwnSettingNamesTheThemeBeforeTheEnvironment)
{
    // The desktop may be one name in a colon-separated list, as in "ubuntu:GNOME". A blank or
    // absent setting falls through to the environment's theme, never to the other desktop's: KDE
    // without its file gives DMZ-White, not Adwaita.
    const struct {
        const char* what;
        CursorThemeSettings settings;
        QString theme;
    } cases[] = {
        {"GNOME", {"GNOME", "Yaru", "Breeze_Snow", "DMZ-White"}, "Yaru"},
        {"Ubuntu's GNOME", {"ubuntu:GNOME", "Yaru", std::nullopt, ""}, "Yaru"},
        {"KDE", {"KDE", "Adwaita", "Breeze_Snow", "DMZ-White"}, "Breeze_Snow"},
        {"KDE without its file", {"KDE", "Adwaita", std::nullopt, "DMZ-White"}, "DMZ-White"},
        {"sway: the environment", {"sway", "Adwaita", "Breeze_Snow", "DMZ-White"}, "DMZ-White"},
        {"nothing named: the default", {"sway", std::nullopt, std::nullopt, ""}, ""},
        {"GNOME's empty setting", {"GNOME", "  ", std::nullopt, "DMZ-White"}, "DMZ-White"},
        {"a path is no theme", {"GNOME", "../../etc", std::nullopt, ""}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chosenCursorTheme(c.settings), c.theme) << c.what;
}

TEST(DesktopCursorTheme, KdesSettingIsReadFromItsConfigurationFileOnKde)
{
    const QTemporaryDir config;
    QFile file(config.filePath(QStringLiteral("kcminputrc")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Keyboard]\nNumLock=2\n\n[Mouse]\ncursorSize=24\ncursorTheme=Breeze_Snow\n");
    file.close();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // Set from the start, so the first check shows KDE's file winning over the environment and the
    // second shows the environment's theme taking over.
    environment.insert(QStringLiteral("XCURSOR_THEME"), QStringLiteral("DMZ-White"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    EXPECT_EQ(chosenCursorTheme(readCursorThemeSettings(environment)),
              QStringLiteral("Breeze_Snow"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    const CursorThemeSettings onSway = readCursorThemeSettings(environment);
    EXPECT_FALSE(onSway.kdeTheme) << "another desktop's file is not read";
    EXPECT_EQ(chosenCursorTheme(onSway), QStringLiteral("DMZ-White"));
}

// GSettings ends the process on a key its schema lacks: a missing one is no setting.
TEST(DesktopCursorTheme, GnomesSettingIsReadThroughGSettingsWhereItsSchemaIs)
{
    EXPECT_FALSE(gnomeInterfaceSetting("no-such-key"));
    // The theme is the user's own choice, so only its presence can be checked. The skip comes
    // after the missing-key check, which therefore runs on machines without the schema too.
    if (const auto theme = gnomeInterfaceSetting("cursor-theme"))
        EXPECT_FALSE(theme->empty());
    else
        GTEST_SKIP() << "GNOME's interface settings are not installed here";
}

} // namespace
} // namespace frambolt
