/*
 * Turns an audio file into an upload held in memory: check the size, read the bytes, encode them
 * as a data URL, then ask the probe for the duration.
 */
#include "cloud/ai/audio_upload.h"

#include "core/atomic_file.h"

#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

namespace frambolt {

QString audioMimeType(const QString& path)
{
    // Judges by the name alone and doesn't open the file.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.name().isEmpty())
        return QStringLiteral("application/octet-stream");
    return type.name();
}

AIResult<PreparedAudioUpload> prepareAudioUpload(const QString& path,
                                                 const AudioDurationProbe& probe)
{
    const QFileInfo info(path);
    // Checked before reading, so an oversized file is never loaded. Exactly 100 MiB passes, and a
    // missing file goes on to fail in the read.
    if (info.exists() && info.size() > maximumAudioUploadBytes) {
        return std::unexpected(AIServiceFailure{
            AIServiceFailure::Kind::service, QStringLiteral("FramboltAIAudioUpload"), 1,
            QStringLiteral("This audio is %1, more than the 100 MiB that Frambolt AI takes in "
                           "one request. Try a shorter selection.")
                .arg(QLocale::c().formattedDataSize(info.size(), 1, QLocale::DataSizeIecFormat))});
    }
    auto bytes = readWholeFile(path);
    if (!bytes)
        return std::unexpected(AIServiceFailure::file(bytes.error()));
    PreparedAudioUpload upload;
    upload.audioDataURL = "data:" + audioMimeType(path).toUtf8() + ";base64," + bytes->toBase64();
    // Frees the raw bytes, no longer needed once encoded, before the probe runs.
    bytes->clear();
    upload.filename = info.fileName();
    if (probe)
        upload.durationSeconds = probe(path);
    return upload;
}

} // namespace frambolt
