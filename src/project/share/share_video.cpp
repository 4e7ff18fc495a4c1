/*
 * Turns a share failure into the sentence for the user, choosing by error code between a fixed
 * sentence, the message carried in the error, and one built from the copy's byte count.
 */
#include "project/share/share_video.h"

#include "core/helper_programs.h"

#include <QLocale>

namespace frambolt {

QString shareFileSizeText(std::int64_t bytes)
{
    // The fixed English locale keeps the number's format the same whatever the system's language
    // is. With one decimal, 31,457,280 bytes reads "31.5 MB".
    return QLocale(QLocale::English).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString FramboltShareServiceError::description() const
{
    switch (code) {
    case Code::exportFailed:
        return text.isEmpty() ? QStringLiteral("Frambolt share export failed.") : text;
    case Code::fileTooLarge:
        return QStringLiteral("The optimized share video is %1. Shared videos must be under 30 MB.")
            .arg(shareFileSizeText(byteCount));
    case Code::server:
        return text.isEmpty() ? QStringLiteral("Frambolt could not create the share link.") : text;
    case Code::sourceMissing: return QStringLiteral("Frambolt could not find the exported video.");
    case Code::ffmpegUnavailable:
        return QStringLiteral("FFmpeg is required to create a 30 MB share copy. ") +
               installHelperAdvice(QStringLiteral("ffmpeg"));
    case Code::exportUnavailable:
        return QStringLiteral("Frambolt could not prepare the share video export.");
    case Code::uploadFailed: return QStringLiteral("Frambolt could not upload the share video.");
    case Code::invalidServerResponse:
        return QStringLiteral("Frambolt received an invalid share response.");
    case Code::notConfigured:
        return QStringLiteral("Frambolt sharing needs a configured cloud project.");
    case Code::passedOn: return text;
    }
    // Reached only when code holds a value outside the enumeration, since each named case returns.
    return text;
}

} // namespace frambolt
