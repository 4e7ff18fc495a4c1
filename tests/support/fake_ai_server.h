#pragma once

// A stand-in for the AI backend functions ("transcribeAudio", "cleanAudio",
// "framboltGeneratePublishPost") and Gemini's generateContent on 127.0.0.1, for tests of the
// AI clients and of the features built on them. It speaks the wire protocol of the real
// services: it decodes the uploaded data URL and keeps its bytes for the test to probe,
// refuses function calls without a bearer token (the contract the real functions honour)
// and Gemini calls without the key header, and answers with valid replies unless a test
// scripts another reply or stalls a path. The functions live under
// "/demo-frambolt/us-central1/", as with a local functions emulator.

#include <nlohmann/json.hpp>

#include <QString>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace frambolt::test {

class FakeAIServer {
public:
    struct Request {
        std::string endpoint; // "transcribeAudio", …, "generateContent"
        std::string path;
        std::string query;
        std::string authorization;
        std::string apiKeyHeader; // "x-goog-api-key"
        std::string contentType;
        nlohmann::json body;
        // The uploaded audio of "audioBase64", when it was a valid data URL.
        std::string audioMimeType;
        std::string audioBytes;
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };

    FakeAIServer();
    ~FakeAIServer();
    FakeAIServer(const FakeAIServer&) = delete;
    FakeAIServer& operator=(const FakeAIServer&) = delete;

    // "http://127.0.0.1:<port>/demo-frambolt/us-central1/"
    QString functionsBaseURL() const;
    // "http://127.0.0.1:<port>", the Gemini API base.
    QString geminiBaseURL() const;

    // Every later call of `endpoint` gets this reply.
    void setReply(const std::string& endpoint, Reply reply);
    // Every later call of `endpoint` is held without an answer until the server stops.
    void stall(const std::string& endpoint);
    // Later calls of `endpoint` wait for release() before they are answered as usual.
    void hold(const std::string& endpoint);
    void release(const std::string& endpoint);

    // "transcribeAudio" answers with what it hears instead of the fixed sentence: the upload
    // decoded with the ffmpeg tool, one word ("word1", "word2", …) per stretch of sound
    // louder than a tenth of the loudest 20 ms, stretches closer than 0.15 s joined, all in
    // one segment. An upload without sound gets no segment.
    void setTranscribesByEnergy(bool on);

    // "cleanAudio" answers with the upload decoded by the ffmpeg tool, passed through a steep 100 Hz
    // high-pass (mains hum gone, speech kept) and sent back as a WAV data URL, instead
    // of the upload itself.
    void setCleansWithHighPass(bool on);

    // The stretches of sound of an audio file as (start, end) seconds, as above.
    static std::vector<std::pair<double, double>> soundStretches(const std::string& audioBytes);

    std::vector<Request> requests() const;
    // Requests of one endpoint.
    std::vector<Request> requests(const std::string& endpoint) const;

    // "data:<type>;base64,<payload>" -> (type, bytes); nothing when it is not one.
    static std::optional<std::pair<std::string, std::string>>
    decodeDataURL(const std::string& dataURL);

    // A 2×2 PNG and a minimal JPEG start, as image replies.
    static std::string tinyPNG();

private:
    void handle(const httplib::Request& req, httplib::Response& res);
    Reply defaultReply(const Request& request) const;

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex; // guards everything below
    std::condition_variable m_released;
    bool m_stopping = false;
    std::map<std::string, Reply> m_replies;
    std::map<std::string, bool> m_stalled;
    std::map<std::string, bool> m_held;
    bool m_transcribesByEnergy = false;
    bool m_cleansWithHighPass = false;
    std::vector<Request> m_requests;
};

} // namespace frambolt::test
