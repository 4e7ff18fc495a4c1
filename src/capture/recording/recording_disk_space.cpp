/*
 * Estimates the bytes a recording writes and compares them with the free space of its folder's
 * disk. lowDiskSpaceWarning joins the two and returns text only when the space is known and too
 * small; the remaining functions word that question and the message after a full disk. Nothing is
 * cached, so each call that needs the free space asks again.
 */
#include "capture/recording/recording_disk_space.h"

#include "core/disk_space.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace frambolt {
namespace {

// The warning text says "five minutes" in words, so the two must change together.
constexpr double warningSeconds = 5 * 60;
constexpr std::int64_t audioTrackBitRate = 160'000;

// An empty text means the free space is unknown; diskFullStopDetail relies on that to write "No
// space" instead.
QString freeSpaceText(std::optional<qint64> available)
{
    if (!available)
        return {};
    return QLocale::system().formattedDataSize(std::max<qint64>(*available, 0));
}

} // namespace

double recordingBitsPerPixel(RecordingQuality quality)
{
    switch (quality) {
    case RecordingQuality::best: return 0.12;
    case RecordingQuality::high: return 0.09;
    case RecordingQuality::balanced: return 0.07;
    case RecordingQuality::compact: return 0.045;
    }
    // Reached only by a value that matches no case; it gets the balanced rate.
    return 0.07;
}

std::int64_t estimatedRecordingBytes(QSize size, int framesPerSecond, RecordingQuality quality,
                                     int audioTracks, double seconds)
{
    // The width becomes a double first, so the product cannot overflow int. For 1920 × 1080 at 30
    // frames, balanced, this is about 4.35 Mbit/s; two audio tracks add 0.32, and 300 s then take
    // about 175 million bytes. Negative inputs count as 0.
    const double videoBits = double(std::max(size.width(), 0)) * std::max(size.height(), 0) *
                             std::max(framesPerSecond, 0) * recordingBitsPerPixel(quality);
    const double bits =
        (videoBits + double(audioTrackBitRate) * std::max(audioTracks, 0)) * std::max(seconds, 0.0);
    return std::int64_t(std::ceil(bits / 8));
}

std::optional<QString> lowDiskSpaceWarning(const QString& folder, QSize size, int framesPerSecond,
                                           RecordingQuality quality, int audioTracks)
{
    const std::optional<qint64> available = availableDiskBytes(folder);
    if (!available)
        return std::nullopt;
    const std::int64_t needed =
        estimatedRecordingBytes(size, framesPerSecond, quality, audioTracks, warningSeconds);
    if (*available >= needed)
        return std::nullopt;
    // One arg() call fills all three places in a single pass, so a "%2" inside the folder name is
    // left as it is.
    return QStringLiteral("The disk holding %1 has %2 free, less than five minutes of this "
                          "recording take (%3). The recording stops when the disk is full.")
        .arg(folder, freeSpaceText(available), QLocale::system().formattedDataSize(needed));
}

QString lowDiskSpaceTitle()
{
    return QStringLiteral("Low Disk Space");
}

QString lowDiskSpaceConfirmLabel()
{
    return QStringLiteral("Record Anyway");
}

QString diskFullStopTitle(const QString& folder)
{
    return QStringLiteral("Recording stopped: ") + diskFullMessage(folder);
}

QString diskFullStopDetail(const QString& folder)
{
    const QString free = freeSpaceText(availableDiskBytes(folder));
    return QStringLiteral("%1 is free on it. The recording was kept up to that moment.")
        .arg(free.isEmpty() ? QStringLiteral("No space") : free);
}

} // namespace frambolt
