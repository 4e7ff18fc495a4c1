/*
 * Turns a media file's URL into an editor session and finds free names for project files and
 * library copies. The extension alone decides whether buildEditorSession takes the video or the
 * image path. That path supplies the duration and the pixel size, and the size leads to the canvas
 * preset. Identity, title and timeline are filled in last, because the clip needs the final
 * duration.
 */
#include "app/model/editor_session_builder.h"

#include "capture/recording/recording_artifacts.h"
#include "core/aspect_ratio_preset.h"
#include "media/media_probe.h"
#include "project/loaded_project_repair.h"
#include "project/project_file_naming.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace frambolt {

namespace {

constexpr double kImageDurationSeconds = 2.0;

// Takes the extension from the path part of the URL, so a query does not count. "/clips/Take.MOV"
// gives "mov".
QString lowerExtension(const QUrl& url)
{
    return FramboltMediaFolders::pathExtension(QFileInfo(url.path()).fileName()).toLower();
}

} // namespace

bool isEditorVideoFile(const QUrl& url)
{
    static const QStringList extensions{QStringLiteral("mov"), QStringLiteral("mp4"),
                                        QStringLiteral("m4v")};
    return extensions.contains(lowerExtension(url));
}

bool isEditorImageFile(const QUrl& url)
{
    static const QStringList extensions{
        QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("heic"), QStringLiteral("tif"), QStringLiteral("tiff"),
        QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp")};
    return extensions.contains(lowerExtension(url));
}

// Only a zero side is rejected; a negative one passes the check and is made positive by std::abs,
// so the result has two positive sides.
std::optional<QSizeF> videoPixelSize(const QUrl& url)
{
    const auto info = MediaProbe::probe(url.toLocalFile());
    if (!info || !info->hasVideo || info->videoSize.width() == 0 || info->videoSize.height() == 0)
        return std::nullopt;
    return QSizeF(std::abs(info->videoSize.width()), std::abs(info->videoSize.height()));
}

std::optional<QSizeF> imagePixelSize(const QUrl& url)
{
    // Reads the header only; the picture is not decoded.
    const QSize size = QImageReader(url.toLocalFile()).size();
    // QImageReader gives an invalid size, with sides of -1, when it cannot read one, so this check
    // covers unreadable files too.
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    return QSizeF(size);
}

EditorSession buildEditorSession(const QUrl& url, std::optional<double> preferredDuration)
{
    EditorSession session;
    std::optional<QSizeF> pixelSize;
    if (isEditorVideoFile(url)) {
        session.mediaType = EditorMediaType::video;
        const double assetDuration = loadedMediaDuration(url); // 0 when unreadable
        // With no preferred duration, a 12.5 s video gives 12.5 and an unreadable one falls to the
        // minimum. A preferred 20 s beats the 12.5 s.
        session.timelineDuration =
            std::max({preferredDuration.value_or(0), assetDuration, kMinEditorSessionDuration});
        pixelSize = videoPixelSize(url);
    } else {
        session.mediaType = EditorMediaType::image;
        session.timelineDuration = preferredDuration
                                       ? std::max(*preferredDuration, kMinEditorSessionDuration)
                                       : kImageDurationSeconds;
        pixelSize = imagePixelSize(url);
    }
    // An infinite duration would win the max above, so it is replaced before the clip is built
    // from it.
    if (!std::isfinite(session.timelineDuration))
        session.timelineDuration = kMinEditorSessionDuration;
    // A size of 1920 by 1080 gives a ratio of about 1.78. Without a usable size the session keeps
    // its initial preset value.
    if (pixelSize && pixelSize->width() > 0 && pixelSize->height() > 0)
        session.preferredCanvasAspectRatioPreset =
            closestLockedPreset(pixelSize->width() / pixelSize->height());

    const QString fileName = QFileInfo(url.path()).fileName();
    session.id = QUuid::createUuid();
    session.projectID = QUuid::createUuid();
    session.sourceURL = url;
    session.title = fileName;
    // For "clip.mp4" the session title keeps the extension, while the timeline is named "clip".
    session.timeline =
        TimelineProject::empty(FramboltMediaFolders::deletingPathExtension(fileName));
    session.timeline.append(defaultTimelineClip(fileName, url, session.timelineDuration),
                            TimelineTrackKind::screen);
    return session;
}

// Passes on the error when the projects folder cannot be had; otherwise the overload taking a stem
// and a folder picks the name.
std::expected<QUrl, FileSystemError> uniqueZelProjectURL(const QUrl& source)
{
    const auto folder = FileSystem::framboltProjectsDirectory();
    if (!folder)
        return std::unexpected(folder.error());
    return uniqueZelProjectURL(newProjectFileStem(source), *folder);
}

QUrl uniqueSharedMediaLibraryURL(const QUrl& directory, const QString& fileName)
{
    return FileSystem::uniqueFileURL(fileName, directory);
}

} // namespace frambolt
