/*
 * Gives render tests a fixed set of fonts by loading the shipped files into the process and
 * looking families up by name. An environment contains a resolver, and building a resolver
 * registers the fonts first, so callers need no separate setup step.
 */
#include "text_test_fonts.h"

#include "support/fixtures.h"

#include <QDirIterator>
#include <QFontDatabase>

#include <mutex>

namespace frambolt::test {

void registerShippedTestFonts()
{
    static std::once_flag once;
    // Threads that arrive during the first call wait until it has finished, so none of them looks
    // up a family in a half-filled font database.
    std::call_once(once, [] {
        QDirIterator it(test::sourceTreePath(QStringLiteral("resources/Fonts")),
                        {QStringLiteral("*.woff2")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            QFontDatabase::addApplicationFont(it.next());
    });
}

TextFontResolver testFontResolver()
{
    registerShippedTestFonts();
    return [](const std::optional<QString>& family, double pointSize,
              int appKitWeight) -> std::optional<QFont> {
        // An empty result means that no family was asked for or found, and the text code then
        // falls back to the system font.
        if (!family || family->trimmed().isEmpty())
            return std::nullopt;
        for (const QString& installed : QFontDatabase::families())
            if (installed.compare(family->trimmed(), Qt::CaseInsensitive) == 0) {
                QFont font(installed);
                font.setPointSizeF(pointSize);
                // Weights of 9 and more become bold, 6 to 8 medium, and lower ones normal.
                font.setWeight(appKitWeight >= 9   ? QFont::Bold
                               : appKitWeight >= 6 ? QFont::Medium
                                                   : QFont::Normal);
                return font;
            }
        return std::nullopt;
    };
}

TextRenderEnvironment testTextEnvironment(double timelineDuration)
{
    return {testFontResolver(), timelineDuration};
}

} // namespace frambolt::test
