#pragma once

// The audio that the transcription and clean-up functions receive: the whole file as a
// data URL ("data:<MIME>;base64,<standard base64>"). Reading is blocking: call it on a
// worker thread.

#include "cloud/ai/ai_service_failure.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace frambolt {

// The duration of a media file in seconds; absent when it cannot be read. Thread-safe (the
// editor hands in the media probe).
using AudioDurationProbe = std::function<std::optional<double>(const QString& path)>;

struct PreparedAudioUpload {
    QByteArray audioDataURL;
    QString filename;                      // the file's own name
    std::optional<double> durationSeconds; // as the probe read it
};

// The file and its base64 text are both held in memory, so larger files are refused.
inline constexpr qint64 maximumAudioUploadBytes = qint64(100) * 1024 * 1024;

// "audio/mp4" for "clip.m4a"; "application/octet-stream" for unknown extensions.
QString audioMimeType(const QString& path);

AIResult<PreparedAudioUpload> prepareAudioUpload(const QString& path,
                                                 const AudioDurationProbe& probe);

} // namespace frambolt
