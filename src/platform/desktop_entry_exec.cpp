#include "platform/desktop_entry_exec.h"

namespace frambolt {

QString desktopEntryExecProgram(const QString& program)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = program.isEmpty();
    for (const QChar c : program)
        needsQuotes = needsQuotes || reserved.contains(c) || c == QLatin1Char('=');
    QString argument;
    for (const QChar c : program) {
        // Field codes start with a percent sign; a literal one is doubled.
        if (c == QLatin1Char('%')) {
            argument += QStringLiteral("%%");
            continue;
        }
        if (needsQuotes && (c == QLatin1Char('"') || c == QLatin1Char('`') ||
                            c == QLatin1Char('$') || c == QLatin1Char('\\')))
            argument += QLatin1Char('\\');
        argument += c;
    }
    if (needsQuotes)
        argument = QLatin1Char('"') + argument + QLatin1Char('"');
    // The value itself is a string value, whose backslashes are escaped once more.
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return argument;
}

} // namespace frambolt
