#pragma once

// Turns a clip's exported audio into timed caption segments through the backend function
// "transcribeAudio": the whole file goes up as a data URL, the verbose transcription comes
// back and becomes word-timed segments (dictionary-corrected, split to the word limit, short
// gaps closed). Keeps nothing between calls.
//
// Thread contract: main thread only (it sends on the caller's HttpClient); reading and
// encoding the audio and decoding the reply run on worker threads; callbacks run on the
// main thread.

#include "cloud/ai/ai_backend_request.h"
#include "cloud/ai/audio_upload.h"
#include "cloud/captions/caption_segment.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

enum class OpenAICaptionServiceError {
    authenticationRequired,
    invalidResponse,
    invalidCaptionResponse,
    cloudProjectRequired
};
QString description(OpenAICaptionServiceError error);
AIServiceFailure failure(OpenAICaptionServiceError error);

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
    OpenAICaptionService(HttpClient& http, AudioDurationProbe durationProbe,
                         QObject* parent = nullptr);

    void generateCaptions(const CaptionTranscriptionRequest& request,
                          AICallback<GeminiCaptionTranscript> done);

    // Caps the real waiting time (milliseconds) while failures still name the nominal
    // time-out, so that tests can reach the time-out path; 0 removes the cap.
    void setWaitCapForTesting(int milliseconds) { m_waitCapMs = milliseconds; }

private:
    HttpClient& m_http;
    AudioDurationProbe m_durationProbe;
    int m_waitCapMs = 0;
};

} // namespace frambolt
