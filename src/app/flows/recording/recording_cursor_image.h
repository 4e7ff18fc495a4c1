#pragma once

#include "app/flows/recording/cursor_image_choice.h"
#include "app/model/services/app_model_dialogs.h"
#include "app/model/state/app_model_state.h"
#include "project/custom_cursor_asset.h"

#include <QMimeType>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

namespace frambolt {

class AppLog;
class AppPreferences;
class CaptureFlow;

// The custom image of the recording cursor: choosing it in an open panel, importing it into
// the media library and storing it in the capture preferences, and clearing it.
//
// Thread contract: main thread only. Every collaborator outlives this object.
class RecordingCursorImage : public CursorImageChoice {
public:
    struct Collaborators {
        // Read for the folder of the latest capture.
        const CaptureFlow& capture;
        AppPreferences& preferences;
        AppLog& log;
        AppModelDialogs& dialogs;
        // Shows an alert in the main window.
        std::function<void(FramboltAlert)> presentAlert;
    };

    explicit RecordingCursorImage(Collaborators collaborators);

    // Asks for an image in a modal open panel and, when one is chosen, imports it into the
    // media library and makes it the recording cursor. Failures show an alert and are logged;
    // the previous image and style remain. Cancelling changes nothing.
    void chooseRecordingCursorCustomImage() override;
    // What the open panel of chooseRecordingCursorCustomImage asks, from the current state.
    OpenPanelRequest recordingCursorCustomImagePanelRequest() const;
    // The chosen file's import and its application to the preferences (the panel's answer).
    void applyChosenRecordingCursorCustomImage(const QUrl& url);
    // Forgets the image; a custom cursor style falls back to the default. The copied file
    // stays in the media library.
    void clearRecordingCursorCustomImage() override;
    std::expected<QUrl, CustomCursorAssetImportError>
    importCursorAssetIntoSharedLibrary(const QUrl& url) const;
    std::optional<std::int64_t> cursorAssetFileSizeInBytes(const QUrl& url) const;
    std::optional<QMimeType> cursorAssetContentType(const QUrl& url) const;

private:
    const CaptureFlow& m_capture;
    AppPreferences& m_preferences;
    AppLog& m_log;
    AppModelDialogs& m_dialogs;
    std::function<void(FramboltAlert)> m_presentAlert;
};

} // namespace frambolt
