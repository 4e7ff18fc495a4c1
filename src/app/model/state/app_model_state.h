#pragma once

#include "capture/capture_options.h"
#include "cloud/captions/caption_generation_model.h"
#include "core/aspect_ratio_preset.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// The app model's state, grouped by concern. Each group is a plain value; the model
// publishes a change signal per group.
namespace frambolt {

// The stored capture options, device choices and recording-bar positions.
struct CapturePreferences {
    CaptureMode captureMode = CaptureMode::window;
    CaptureOutputKind captureOutputKind = CaptureOutputKind::video;
    AspectRatioPreset ratioPreset = AspectRatioPreset::ratio4x3;
    ImageExportFormat imageFormat = ImageExportFormat::png;
    CaptureQuality captureQuality = CaptureQuality::best;
    VideoExportFormat videoFormat = VideoExportFormat::mp4;
    RecordingFrameRate frameRate = RecordingFrameRate::fps60;
    RecordingResolution recordingResolution = RecordingResolution::p4k;
    RecordingQuality recordingQuality = RecordingQuality::best;
    RecordingCursorStyle recordingCursorStyle = RecordingCursorStyle::defaultStyle;
    RecordingCursorSize recordingCursorSize{300};
    std::optional<QUrl> recordingCursorCustomImageURL;
    bool optimizeVideoAfterRecording = true;
    bool autoGenerateCaptionsAfterRecording = false;
    bool autoCleanMicAudioAfterRecording = false;
    bool autoOpenCapturePreview = true;
    bool includeCamera = false;
    bool includeMicrophone = false;
    bool includeSystemAudio = false;
    std::optional<QString> selectedCameraDeviceID;
    std::optional<QString> selectedMicrophoneDeviceID;
    std::optional<QString> selectedSystemAudioDeviceID;
    QString selectedCameraDisplayName;
    QString selectedMicrophoneDisplayName;
    QString selectedSystemAudioDisplayName;
    bool hideDesktopIcons = false;
    double overlayBarOffsetX = 0;
    double overlayBarOffsetY = 0;
    double overlayCameraOffsetX = 0;
    double overlayCameraOffsetY = 0;
    std::optional<std::uint32_t> selectedWindowID;

    bool operator==(const CapturePreferences&) const = default;
};

inline const QString kDefaultCaptionPrompt = QStringLiteral(
    "Generate concise captions from spoken audio with punctuation, precise per-word timings, and "
    "no artificial gaps between consecutive caption segments while speech continues.");

// Provider keys, tokens, caption and clean-up settings. The five keys and tokens are secrets:
// they live in the secret store, never in a settings file.
struct AIPreferences {
    QString geminiAPIKey;
    QString openAIAPIKey;
    QString cleanvoiceAPIKey;
    QString youtubeAccessToken;
    QString xAccessToken;
    CaptionGenerationModel captionGenerationModel = CaptionGenerationModel::whisper;
    int captionWordsPerSegment = 5;
    bool cleanvoiceNormalizeAudioLevels = true;
    bool cleanvoiceApplyStudioSound = true;
    bool cleanvoiceRemoveBackgroundNoise = true;
    bool cleanvoiceKeepMusic = false;
    bool cleanvoiceRemoveLongSilences = false;
    bool cleanvoiceRemoveStutters = false;
    bool cleanvoiceRemoveFillerSounds = false;
    QString captionDictionary;
    // Never stored; lives as long as the process.
    QString captionPrompt = kDefaultCaptionPrompt;

    bool operator==(const AIPreferences&) const = default;
};

// Flags the recording flow sets while it prepares, records and stops.
struct RecordingState {
    bool isRecording = false;
    bool isStoppingRecording = false;
    bool isRecordingPaused = false;
    bool isChangingRecordingPauseState = false;
    bool isCapturing = false;
    bool isPreparingRecordingStart = false;
    std::optional<FrameSizeInfo> lastFrameSize;
    std::optional<QUrl> latestCaptureURL;
    std::optional<QUrl> latestGeneratedImageURL;
    QString generatedHTMLOverlay;

    bool operator==(const RecordingState&) const = default;
};

// An alert the main window shows.
struct FramboltAlert {
    enum class Kind { info, relaunch };

    QUuid id = QUuid::createUuid();
    QString title;
    QString message;
    Kind kind = Kind::info;

    static FramboltAlert make(QString title, QString message, Kind kind = Kind::info)
    {
        return FramboltAlert{QUuid::createUuid(), std::move(title), std::move(message), kind};
    }
    // Alerts are identified by their id.
    bool operator==(const FramboltAlert& other) const { return id == other.id; }
};

// What a user asked for while the sign-in gate had to be shown; carried out after sign-in.
struct PendingUsageIntent {
    struct SelectCaptureMode {
        CaptureMode mode;
        bool operator==(const SelectCaptureMode&) const = default;
    };
    struct StartRecording {
        CaptureMode mode;
        bool operator==(const StartRecording&) const = default;
    };
    struct OpenExternal {
        std::vector<QUrl> urls;
        bool operator==(const OpenExternal&) const = default;
    };
    struct ShowOverlay {
        bool operator==(const ShowOverlay&) const = default;
    };
    struct CaptureScreenshot {
        bool operator==(const CaptureScreenshot&) const = default;
    };
    struct OpenProjectPanel {
        bool operator==(const OpenProjectPanel&) const = default;
    };
    struct OpenLastProject {
        bool operator==(const OpenLastProject&) const = default;
    };

    std::variant<SelectCaptureMode, StartRecording, OpenExternal, ShowOverlay, CaptureScreenshot,
                 OpenProjectPanel, OpenLastProject>
        value;

    bool operator==(const PendingUsageIntent&) const = default;
};

// The tabs of the settings window.
enum class FramboltSettingsTab { general, capture, recording, exportTab, camera, sound, shortcuts };

} // namespace frambolt
