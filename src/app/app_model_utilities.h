#pragma once

#include "capture/recording_artifacts.h"
#include "cloud/app_version.h"
#include "cloud/document_client.h"
#include "project/project_file_naming.h"

#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

// Small stateless utilities of the app model shared by the recording flow, project opening
// and the update commands. Plain functions, callable from any thread unless said otherwise.
namespace frambolt::app_model_utilities {

// The recording flow's rules, kept with the recording artifacts.
using frambolt::extendedMouseTraceSamples;
using frambolt::loadedMediaDuration;
using frambolt::optimizationTargetsForRecordingTimeline;
using frambolt::resolvedScreenRecordingDuration;

// The displayed size of the first video stream in pixels (sides swapped for a stream shown
// turned by 90° or 270°); none without a video stream or when a side is zero.
std::optional<QSizeF> videoPixelSize(const QUrl& url);
// The pixel size of the first image in the file; none when either side is missing or zero.
std::optional<QSizeF> imagePixelSize(const QUrl& url);

// The project-file naming rules, under the names the app model's callers use.
inline QString sanitizeProjectStem(const QString& stem)
{
    return sanitizedProjectNameStem(stem);
}
inline QString projectFileStem(const QString& title)
{
    return defaultProjectFileStem(title);
}

// "Install Frambolt v<version> (<build>)?"
QString installUpdateConfirmationTitle(const FramboltAppRelease& release);
// An update here replaces the installed application folder.
inline const QString installUpdateConfirmationMessage = QStringLiteral(
    "Frambolt will quit, replace its installed files, and relaunch. Make sure any work in open "
    "editors is saved first.");

// Whether a failure means the cloud database or storage refused access: the database's
// permission-denied status (code 7), or a description that speaks of permissions
// ("insufficient permissions", "not authorized", "permission", in any case).
bool isFirebasePermissionError(const DocumentError& error);
bool isFirebasePermissionError(const QString& description);

// A failure of publishing a release, as the update commands receive it.
struct ReleasePublishFailure {
    // The update service's own errors carry a sentence written for the user.
    bool isUpdateServiceError = false;
    // The database's status code, when the database refused the request.
    std::optional<int> documentStatusCode;
    QString description;
};
// The status line the updates window shows for a failed publish.
QString publishReleaseStatusMessage(const ReleasePublishFailure& failure);

} // namespace frambolt::app_model_utilities
