// The custom recording cursor image of the app model: choosing, importing and clearing it.
#include "app/flows/recording/recording_cursor_image.h"

#include "app/flows/capture/capture_flow.h"

#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"

#include <QFileInfo>

namespace frambolt {

// The capture flow is kept only to read the latest capture's location for the panel's start
// folder. The alert function is called unchecked, so it must not be empty.
RecordingCursorImage::RecordingCursorImage(Collaborators collaborators)
    : m_capture(collaborators.capture), m_preferences(collaborators.preferences),
      m_log(collaborators.log), m_dialogs(collaborators.dialogs),
      m_presentAlert(std::move(collaborators.presentAlert))
{
}

// Builds the panel's texts, filter and start folder without showing anything;
// chooseRecordingCursorCustomImage runs it.
OpenPanelRequest RecordingCursorImage::recordingCursorCustomImagePanelRequest() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    OpenPanelRequest request;
    request.title = QStringLiteral("Choose Custom Cursor");
    request.message = QStringLiteral(
        "PNG, SVG, JPG, JPEG, or GIF up to 10 MB. Square 128 px or 256 px is recommended.");
    request.prompt = QStringLiteral("Use Cursor");
    request.nameFilters = {QStringLiteral("Cursor images (*.png *.svg *.jpg *.jpeg *.gif)")};
    // Gives the folder that holds a file: for a file at /home/me/Pictures/arrow.png it is
    // /home/me/Pictures.
    const auto folderOf = [](const QUrl& url) {
        return QFileInfo(FileSystem::standardizedFileURL(url).toLocalFile()).absolutePath();
    };
    // The first match wins: the folder of the current custom image, then the library's images
    // folder, then the folder of the latest capture. With none of them startFolder keeps its
    // default. The images folder is used as it is, while the other two are files and need their
    // parent folder.
    if (m_preferences.capturePreferences().recordingCursorCustomImageURL) {
        request.startFolder =
            folderOf(*m_preferences.capturePreferences().recordingCursorCustomImageURL);
    } else if (const auto images =
                   FileSystem::framboltMediaDirectory(FramboltMediaFolder::images)) {
        request.startFolder = images->toLocalFile();
    } else if (m_capture.recordingState().latestCaptureURL) {
        request.startFolder = folderOf(*m_capture.recordingState().latestCaptureURL);
    }
    return request;
}

void RecordingCursorImage::chooseRecordingCursorCustomImage()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto chosen = m_dialogs.runOpenPanel(recordingCursorCustomImagePanelRequest());
    // A dismissed panel or an empty URL ends here, with the current cursor, the log and the alerts
    // untouched.
    if (!chosen || chosen->isEmpty())
        return;
    applyChosenRecordingCursorCustomImage(FileSystem::standardizedFileURL(*chosen));
}

// Imports first and changes preferences only on success, so a failed import leaves the earlier
// image and style in force and tells the user why.
void RecordingCursorImage::applyChosenRecordingCursorCustomImage(const QUrl& url)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto imported = importCursorAssetIntoSharedLibrary(url);
    if (!imported) {
        const QString description = imported.error().description();
        m_log.appendLog(QStringLiteral("Failed to set recording cursor asset: ") + description);
        m_presentAlert(FramboltAlert::make(QStringLiteral("Cursor Asset Failed"), description,
                                           FramboltAlert::Kind::info));
        return;
    }
    // Stores the URL the import returned, not the file the user picked, so the preference points
    // to the library's asset.
    m_preferences.setCapturePreference(&CapturePreferences::recordingCursorCustomImageURL,
                                       std::optional<QUrl>(*imported));
    // Set after the image, so the style does not turn to custom before there is an image for it.
    m_preferences.setCapturePreference(&CapturePreferences::recordingCursorStyle,
                                       RecordingCursorStyle::custom);
    m_log.appendLog(QStringLiteral("Set recording cursor asset: ") + imported->fileName());
}

// Only the preferences change; no file is removed here.
void RecordingCursorImage::clearRecordingCursorCustomImage()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_preferences.setCapturePreference(&CapturePreferences::recordingCursorCustomImageURL,
                                       std::optional<QUrl>());
    // The style is reset only when it is custom, as that one needs the image just forgotten.
    // Another style chosen in the meantime is kept.
    if (m_preferences.capturePreferences().recordingCursorStyle == RecordingCursorStyle::custom)
        m_preferences.setCapturePreference(&CapturePreferences::recordingCursorStyle,
                                           RecordingCursorStyle::defaultStyle);
}

// Returns either the imported asset's URL or an error; a caller has to test the result before
// reading either side, as applyChosenRecordingCursorCustomImage does.
std::expected<QUrl, CustomCursorAssetImportError>
RecordingCursorImage::importCursorAssetIntoSharedLibrary(const QUrl& url) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return CustomCursorAssets::importCustomCursorAssetIntoSharedLibrary(url);
}

// The result is optional, so a caller must handle a missing size and not read it as zero bytes.
std::optional<std::int64_t> RecordingCursorImage::cursorAssetFileSizeInBytes(const QUrl& url) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return CustomCursorAssets::cursorAssetFileSizeInBytes(url);
}

std::optional<QMimeType> RecordingCursorImage::cursorAssetContentType(const QUrl& url) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return CustomCursorAssets::cursorAssetContentType(url);
}

} // namespace frambolt
