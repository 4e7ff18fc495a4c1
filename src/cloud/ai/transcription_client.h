#pragma once

// Turns a clip's exported audio into timed caption segments through the backend function
// "transcribeAudio": the whole file goes up as a data URL, the verbose transcription comes
// back and becomes word-timed segments (dictionary-corrected, split to the word limit, short
// gaps closed). Keeps nothing between calls.
//
// Thread contract: main thread only (it sends through the backend client); reading and
// encoding the audio and decoding the reply run on worker threads; callbacks run on the
// main thread.

#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/ai_error_table.h"
#include "cloud/ai/audio_upload.h"
#include "cloud/captions/caption_segment.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

// Caption generation's failures ("OpenAICaptionServiceError"), numbered in this order:
// authenticationRequired, invalidResponse, invalidCaptionResponse, cloudProjectRequired.
const AIErrorTable& openAICaptionServiceErrors();

struct GeminiCaptionTranscript {
    std::optional<QString> language;
    std::vector<GeminiCaptionSegment> segments; // never empty
    bool operator==(const GeminiCaptionTranscript&) const = default;
};

struct CaptionTranscriptionRequest {
    QString audioPath; // belongs to the caller
    QString extraInstructions;
    QString captionDictionary;
    int maxWordsPerCaptionSegment = 1; // below 1 counts as 1
    FramboltAIBackendCaller caller;
};

namespace CaptionTranscription {

inline constexpr const char* errorDomain = "FramboltOpenAICaptionGeneration";

// 1.25 s per second of audio plus 90 s, kept within 180 to 900 s; 180 s without a duration.
double timeoutInterval(std::optional<double> durationSeconds);

// The request body: "audioBase64", "auth", and "instructions" and "prompt" (the same trimmed
// text) only when the instructions are not blank.
nlohmann::json requestBody(const QByteArray& audioDataURL, const QString& userID,
                           const QString& extraInstructions);

// What the function's answer means: the transcript, or the failure to report. Time-outs
// name the interval that was waited. Pure; any thread.
AIResult<GeminiCaptionTranscript> decodeReply(const HttpResult& result,
                                              const QString& captionDictionary,
                                              int maxWordsPerCaptionSegment, double timeoutSeconds);

} // namespace CaptionTranscription

class OpenAICaptionService : public QObject {
public:
    OpenAICaptionService(AIBackendClient& backend, AudioDurationProbe durationProbe,
                         QObject* parent = nullptr);

    // The caller's ID token is added by the backend client when it has none.
    void generateCaptions(const CaptionTranscriptionRequest& request,
                          AICallback<GeminiCaptionTranscript> done);

private:
    AIBackendClient& m_backend;
    AudioDurationProbe m_durationProbe;
};

} // namespace frambolt
