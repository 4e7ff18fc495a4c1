#pragma once

// What a recording needs of its disk: the space a few minutes at the chosen settings take
// (from the encoder's bit rates), the question before a start when the disk has less, and the
// message when a full disk stopped a recording.
//
// Thread contract: stateless; any thread (the free-space look-up asks the file system).

#include "capture/capture_options.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace frambolt {

// The video bit rate of a screen recording per pixel and frame at each quality.
double recordingBitsPerPixel(RecordingQuality quality);

// Bytes a screen recording of `seconds` writes: the picture at the quality's bit rate for
// `size` and `framesPerSecond`, and 160 kbit/s for each audio track.
std::int64_t estimatedRecordingBytes(QSize size, int framesPerSecond, RecordingQuality quality,
                                     int audioTracks, double seconds);

// The question asked before a start when the disk holding `folder` has room for less than
// five minutes of such a recording (its text); none when it has room or its free space is
// unknown.
std::optional<QString> lowDiskSpaceWarning(const QString& folder, QSize size, int framesPerSecond,
                                           RecordingQuality quality, int audioTracks);

// The question's title, "Low Disk Space", and its confirm button, "Record Anyway" (beside
// "Cancel").
QString lowDiskSpaceTitle();
QString lowDiskSpaceConfirmLabel();

// "Recording stopped: the disk holding <folder> is full"
QString diskFullStopTitle(const QString& folder);
// What is left on that disk, and that the recording was kept up to then.
QString diskFullStopDetail(const QString& folder);

} // namespace frambolt
