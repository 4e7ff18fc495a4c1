/*
 * Turns device losses into the short texts shown to the user, taking the device names from the
 * input records so that the notice and the summary agree.
 */
#include "capture/recording/recording_device_loss.h"

#include <QStringList>

#include <cmath>

namespace frambolt {

namespace {

// "0:05", "12:40", "1:02:03"; whole seconds, rounded down.
QString clockText(double seconds)
{
    // Negative times count as 0, so no minus sign reaches the text.
    const auto total = static_cast<long long>(std::floor(std::max(0.0, seconds)));
    const long long hours = total / 3600;
    const long long minutes = total / 60 % 60;
    const QString rest =
        QStringLiteral("%1:%2").arg(minutes).arg(total % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return rest;
    // The minutes are padded only when hours precede them: 3723 s gives "2:03" first, then
    // "02:03", and so "1:02:03".
    return QStringLiteral("%1:%2").arg(hours).arg(rest.rightJustified(5, QLatin1Char('0')));
}

} // namespace

QString recordingDeviceTitle(RecordingDevice device)
{
    return recordingInputRecord(device).title;
}

QString recordingDeviceLostNotice(RecordingDevice device)
{
    return recordingDeviceTitle(device) + QStringLiteral(" disconnected");
}

QString recordingDeviceLossSummary(const std::vector<RecordingDeviceLoss>& losses)
{
    QStringList lines;
    for (const RecordingDeviceLoss& loss : losses)
        lines << QStringLiteral("%1 lost from %2 to the end")
                     .arg(recordingDeviceTitle(loss.device), clockText(loss.at));
    return lines.join(QLatin1Char('\n'));
}

} // namespace frambolt
