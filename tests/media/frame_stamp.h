#pragma once

#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QString>

#include <optional>

namespace frambolt::test {

// Frames whose number can be read back after lossy encoding: 16 large black/white
// blocks along the top hold the number in binary, on a background that changes with it.
QImage stampedFrame(QSize size, int number);

// The number stamped by stampedFrame, or nullopt when the blocks are unreadable.
std::optional<int> readStamp(const QImage& frame);

// Encodes `frames` stamped frames at `fps` (H.264, key frame every `keyFrameInterval`)
// with a 440 Hz tone when `withTone`; false and a printed reason on failure.
bool writeStampedClip(const QString& path, QSize size, int frames, int fps = 30,
                      bool withTone = true, int keyFrameInterval = 30);

// ffprobe's JSON (-show_streams -show_format) for a file; empty when ffprobe fails.
QJsonObject probeWithFfprobe(const QString& path);

// The first stream of the given codec_type ("video", "audio") in ffprobe's JSON.
QJsonObject ffprobeStream(const QJsonObject& probe, const QString& type);

} // namespace frambolt::test
