#pragma once

// Has a clip's audio cleaned through the backend function "cleanAudio": the whole file goes
// up as a data URL with the seven clean-up choices, the cleaned audio comes back as a data
// URL and is written next to the requested destination with the extension its bytes call
// for. Keeps nothing between calls.
//
// Thread contract: main thread only; reading, encoding, decoding and writing run on worker
// threads; callbacks run on the main thread.

#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/ai_error_table.h"
#include "cloud/ai/audio_upload.h"
#include "cloud/ai/cleanvoice_edit_options.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

namespace frambolt {

// The clean-up's failures ("CleanvoiceServiceError"), numbered in this order: editFailed,
// authenticationRequired, invalidResponse, missingAudioData, cloudProjectRequired. editFailed
// shows the server's message when there is one.
const AIErrorTable& cleanvoiceServiceErrors();

struct AudioCleanupRequest {
    QString sourcePath;      // belongs to the caller
    QString destinationPath; // "…/sounds/clip.m4a"; the extension may change
    CleanvoiceEditOptions options;
    FramboltAIBackendCaller caller;
};

struct DecodedAudioPayload {
    std::optional<QString> mimeType;
    QByteArray audioData;
};

namespace AudioCleanup {

// (1.15 + the weights of the chosen options) × duration + 90 s, within 180 to 900 s.
double timeoutInterval(double durationSeconds, const CleanvoiceEditOptions& options);

nlohmann::json requestBody(const QByteArray& audioDataURL, const QString& filename,
                           const QString& userID, const CleanvoiceEditOptions& options);

// "data:<type>;base64,<strict base64>"; the header may lack "data:".
std::optional<DecodedAudioPayload> decodedAudioPayload(const QString& dataURL);

// "wav", "m4a", "mp3", "ogg" or "aac": by the first 12 bytes, else by the MIME type.
QString resolvedFileExtension(const std::optional<QString>& mimeType, const QByteArray& audio);

// The cleaned audio of a reply, or the failure to report. Pure; any thread.
AIResult<DecodedAudioPayload> decodeReply(const HttpResult& result, double timeoutSeconds);

// `destination` with its extension replaced by `extension`.
QString outputPath(const QString& destination, const QString& extension);

} // namespace AudioCleanup

class CleanvoiceService : public QObject {
public:
    CleanvoiceService(AIBackendClient& backend, AudioDurationProbe durationProbe,
                      QObject* parent = nullptr);

    // The result is the path of the file written. The caller's ID token is added by the
    // backend client when it has none.
    void cleanAudio(const AudioCleanupRequest& request, AICallback<QString> done);

private:
    AIBackendClient& m_backend;
    AudioDurationProbe m_durationProbe;
};

} // namespace frambolt
