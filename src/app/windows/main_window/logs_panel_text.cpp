/*
 * Formats track headers and clip durations for display.
 */
#include "app/windows/main_window/logs_panel_text.h"

namespace frambolt::logs_panel_text {

QString trackHeader(const TimelineTrack& track)
{
    const QString kind = rawValue(track.kind);
    // Only the first letter stays upper case: "screen" and "SCREEN" both become "Screen".
    const QString title = kind.left(1).toUpper() + kind.mid(1).toLower();
    return QStringLiteral("%1: %2 clip(s)").arg(title).arg(track.clips.size());
}

QString clipDuration(double seconds)
{
    return QString::number(seconds, 'f', 1) + QLatin1Char('s');
}

} // namespace frambolt::logs_panel_text
