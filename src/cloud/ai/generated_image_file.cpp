/*
 * Tells an image's file extension from its leading bytes and writes image bytes under a
 * time-stamped name, reporting a folder or write failure as a file failure.
 */
#include "cloud/ai/generated_image_file.h"

#include "core/atomic_file.h"

#include <QDir>

namespace frambolt {

std::optional<QString> imageExtensionFromMagic(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    // RIFF is a container shared with formats such as WAV, so the form name at offset 8, after the
    // four size bytes, decides.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QStringLiteral("gif");
    return std::nullopt;
}

AIResult<QString> writeGeneratedImage(const QString& folder, const QString& prefix,
                                      const QString& extension, const QByteArray& bytes,
                                      const QDateTime& now)
{
    if (!QDir().mkpath(folder)) {
        return std::unexpected(AIServiceFailure::file(
            QStringLiteral("The folder %1 could not be created.").arg(folder)));
    }
    const QString stem = QDir(folder).filePath(prefix + QLatin1Char('-') +
                                               now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    auto written = writeNewFileAtomically(
        [&](int attempt) {
            // With prefix "cover" and extension "png", attempt 1 gives "cover-STAMP.png" and
            // attempt 2 "cover-STAMP-2.png"; the stamp is fixed before the first attempt.
            return (attempt <= 1 ? stem : stem + QLatin1Char('-') + QString::number(attempt)) +
                   QLatin1Char('.') + extension;
        },
        bytes);
    if (!written)
        return std::unexpected(AIServiceFailure::file(written.error()));
    return *written;
}

} // namespace frambolt
