#pragma once

#include <QJsonObject>
#include <QString>

namespace frambolt::test {

// ffprobe's JSON (-show_streams -show_format) for a file; empty when ffprobe fails.
QJsonObject probeWithFfprobe(const QString& path);

// The first stream of the given codec_type ("video", "audio") in ffprobe's JSON.
QJsonObject ffprobeStream(const QJsonObject& probe, const QString& type);

} // namespace frambolt::test
