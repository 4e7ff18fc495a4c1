/*
 * Reads pixel sizes from media files and builds the texts of the update commands. The size
 * functions answer with none instead of an error when a file gives no usable size. A failed
 * publish goes through the permission test, whose overload for database errors checks the status
 * code before falling back to the wording.
 */
#include "app/app_model_utilities.h"

#include "media/media_probe.h"

#include <QImageReader>

#include <cstdlib>

namespace frambolt::app_model_utilities {

std::optional<QSizeF> videoPixelSize(const QUrl& url)
{
    const auto info = MediaProbe::probe(url.toLocalFile());
    // Only zero is refused here: a negative side passes and loses its sign below, so -1920 × 1080
    // becomes 1920 × 1080.
    if (!info || !info->hasVideo || info->videoSize.width() == 0 ||
        info->videoSize.height() == 0)
        return std::nullopt;
    return QSizeF(std::abs(info->videoSize.width()), std::abs(info->videoSize.height()));
}

std::optional<QSizeF> imagePixelSize(const QUrl& url)
{
    // Reads the header only; the picture is not decoded.
    const QSize size = QImageReader(url.toLocalFile()).size();
    // QImageReader reports an invalid size of -1 × -1 when it can't read one, which this test also
    // catches.
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    return QSizeF(size);
}

QString installUpdateConfirmationTitle(const FramboltAppRelease& release)
{
    // Both values go into one arg() call, so a "%2" inside the version text would not be replaced.
    return QStringLiteral("Install Frambolt v%1 (%2)?")
        .arg(release.version, QString::number(release.buildNumber));
}

bool isFirebasePermissionError(const DocumentError& error)
{
    return error.code == DocumentError::permissionDenied ||
           isFirebasePermissionError(error.description());
}

bool isFirebasePermissionError(const QString& description)
{
    // "permission" covers the longer phrases too; they are listed for the reader.
    const QString text = description.toLower();
    // The phrases must stay in lower case, because they are compared with lowered text.
    for (const char* phrase : {"insufficient permissions", "missing or insufficient permissions",
                               "not authorized", "permission"}) {
        if (text.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

QString publishReleaseStatusMessage(const ReleasePublishFailure& failure)
{
    // Tested first, so a service message that mentions permissions is shown as written and not
    // replaced by the Firebase advice.
    if (failure.isUpdateServiceError)
        return failure.description;
    const bool denied = failure.documentStatusCode
                            ? isFirebasePermissionError(
                                  DocumentError{*failure.documentStatusCode, failure.description})
                            : isFirebasePermissionError(failure.description);
    if (denied)
        return QStringLiteral(
            "Firebase blocked Frambolt from publishing this release. Allow admin read/write "
            "access to Firestore collection appReleases and admin write access to Storage path "
            "app-releases/**.");
    return failure.description;
}

} // namespace frambolt::app_model_utilities
