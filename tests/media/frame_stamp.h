#pragma once

#include "support/ffprobe_json.h"

#include <QImage>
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

} // namespace frambolt::test
