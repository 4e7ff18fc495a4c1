#pragma once

// Writing a generated image into a folder under a time-stamped name. Blocking: call it on a
// worker thread.

#include "cloud/ai/ai_service_failure.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace frambolt {

// "png", "jpg", "webp" or "gif" when the bytes begin like one, else nothing.
std::optional<QString> imageExtensionFromMagic(const QByteArray& bytes);

// Writes `bytes` to "<folder>/<prefix>-<yyyyMMdd-HHmmss>.<extension>" (local time), creating
// missing folders. A name already taken, also by a file written in the same second, moves
// on to "…-2", "…-3": no earlier image is replaced. The file appears whole or not at all.
AIResult<QString> writeGeneratedImage(const QString& folder, const QString& prefix,
                                      const QString& extension, const QByteArray& bytes,
                                      const QDateTime& now = QDateTime::currentDateTime());

} // namespace frambolt
