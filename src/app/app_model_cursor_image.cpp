// The custom recording cursor image of the app model: choosing, importing and clearing it.
#include "app/app_model.h"

#include <QFileInfo>

namespace frambolt {

// Only builds the request and opens nothing. The start folder is the first available of: the
// current cursor image's folder, the shared images folder, the latest capture's folder. If none
// exists, startFolder keeps its default.
OpenPanelRequest AppModel::recordingCursorCustomImagePanelRequest() const
{
    OpenPanelRequest request;
    request.title = QStringLiteral("Choose Custom Cursor");
    request.message = QStringLiteral(
        "PNG, SVG, JPG, JPEG, or GIF up to 10 MB. Square 128 px or 256 px is recommended.");
    request.prompt = QStringLiteral("Use Cursor");
    request.nameFilters = {QStringLiteral("Cursor images (*.png *.svg *.jpg *.jpeg *.gif)")};
    // absolutePath() drops the file name, so /a/b/cursor.png gives /a/b.
    const auto folderOf = [](const QUrl& url) {
        return QFileInfo(FileSystem::standardizedFileURL(url).toLocalFile()).absolutePath();
    };
    if (m_capture.recordingCursorCustomImageURL) {
        request.startFolder = folderOf(*m_capture.recordingCursorCustomImageURL);
    } else if (const auto images = FileSystem::framboltMediaDirectory(FramboltMediaFolder::images)) {
        request.startFolder = images->toLocalFile();
    } else if (m_recording.latestCaptureURL) {
        request.startFolder = folderOf(*m_recording.latestCaptureURL);
    }
    return request;
}

void AppModel::chooseRecordingCursorCustomImage()
{
    const auto chosen = m_dialogs->runOpenPanel(recordingCursorCustomImagePanelRequest());
    // A cancelled panel or an empty URL leaves the current cursor as it is.
    if (!chosen || chosen->isEmpty())
        return;
    applyChosenRecordingCursorCustomImage(FileSystem::standardizedFileURL(*chosen));
}

// Imports first and touches the preferences only on success, so a failed import keeps the previous
// image and style and is reported in both the log and an alert.
void AppModel::applyChosenRecordingCursorCustomImage(const QUrl& url)
{
    const auto imported = importCursorAssetIntoSharedLibrary(url);
    if (!imported) {
        const QString description = imported.error().description();
        appendLog(QStringLiteral("Failed to set recording cursor asset: ") + description);
        setActiveAlert(FramboltAlert::make(QStringLiteral("Cursor Asset Failed"), description,
                                           FramboltAlert::Kind::info));
        return;
    }
    // Stores the URL returned by the import, not the one the user picked. The image is set before
    // the style, so when the style becomes custom its image is already in place.
    setCapturePreference(&CapturePreferences::recordingCursorCustomImageURL,
                         std::optional<QUrl>(*imported));
    setCapturePreference(&CapturePreferences::recordingCursorStyle, RecordingCursorStyle::custom);
    appendLog(QStringLiteral("Set recording cursor asset: ") + imported->fileName());
}

void AppModel::clearRecordingCursorCustomImage()
{
    setCapturePreference(&CapturePreferences::recordingCursorCustomImageURL,
                         std::optional<QUrl>());
    // The style is reset only if it was custom, since that style has just lost its image; another
    // chosen style is kept.
    if (m_capture.recordingCursorStyle == RecordingCursorStyle::custom)
        setCapturePreference(&CapturePreferences::recordingCursorStyle,
                             RecordingCursorStyle::defaultStyle);
}

// On failure the result holds an error instead of a URL, so test it before dereferencing.
std::expected<QUrl, CustomCursorAssetImportError>
AppModel::importCursorAssetIntoSharedLibrary(const QUrl& url) const
{
    return CustomCursorAssets::importCustomCursorAssetIntoSharedLibrary(url);
}

std::optional<std::int64_t> AppModel::cursorAssetFileSizeInBytes(const QUrl& url) const
{
    return CustomCursorAssets::cursorAssetFileSizeInBytes(url);
}

std::optional<QMimeType> AppModel::cursorAssetContentType(const QUrl& url) const
{
    return CustomCursorAssets::cursorAssetContentType(url);
}

} // namespace frambolt
