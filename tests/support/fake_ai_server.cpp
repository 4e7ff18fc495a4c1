/*
 * Runs an HTTP server on a thread of its own, records each POST and answers it with a scripted
 * reply, else one computed from the uploaded audio by ffmpeg, else a fixed default. Tests change
 * the switches and read the records from their own thread while handlers run on the server's, so
 * both sides go through m_mutex. Handlers that are stalled or held sleep on m_released until
 * release() or the destructor wakes them. Each handler copies the settings it needs under the lock
 * and builds its answer without it.
 */
#include "support/fake_ai_server.h"

#include <httplib.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace frambolt::test {

namespace {

std::string base64(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

std::string jsonError(const std::string& message)
{
    return nlohmann::json{{"error", message}}.dump();
}

const nlohmann::json& samplePackage()
{
    // Built once and shared by the handlers. The extra braces around the chapter make "chapters"
    // an array holding one object.
    static const nlohmann::json package{
        {"youtubeTitle", "Build a caption workflow"},
        {"youtubeDescription",
         "Short Description\nHow captions are made.\n\nTimestamps\n00:00 Intro"},
        {"keywords", {"captions", "workflow"}},
        {"chapters", {{{"startSeconds", 0}, {"title", "Intro"}}}},
        {"xPostText", "Captions in minutes.\n\nOne pass does it.\n\nWatch the walkthrough."},
        {"coverText", "Captions fast"}};
    return package;
}

// One word per stretch of sound, in one segment.
FakeAIServer::Reply energyTranscript(const std::string& audioBytes)
{
    const auto stretches = FakeAIServer::soundStretches(audioBytes);
    // Starting as arrays, both are sent as [] and not null when there is no sound. Stretches (0.2,
    // 0.5) and (1.0, 1.4) give the text "word1 word2" and one segment from 0.2 to 1.4.
    nlohmann::json words = nlohmann::json::array();
    nlohmann::json segments = nlohmann::json::array();
    std::string text;
    for (size_t i = 0; i < stretches.size(); ++i) {
        const std::string word = "word" + std::to_string(i + 1);
        words.push_back({{"word", word}, {"start", stretches[i].first}, {"end", stretches[i].second}});
        text += (text.empty() ? "" : " ") + word;
    }
    if (!stretches.empty())
        segments.push_back(
            {{"start", stretches.front().first}, {"end", stretches.back().second}, {"text", text}});
    return {200, nlohmann::json{{"language", "english"},
                                {"text", text},
                                {"segments", segments},
                                {"words", words}}
                     .dump()};
}

// The upload without its low rumble, as WAV; empty when ffmpeg fails.
std::string highPassedWav(const std::string& audioBytes)
{
    QTemporaryFile input(QDir::tempPath() + QStringLiteral("/fake-ai-upload-XXXXXX"));
    if (!input.open())
        return {};
    input.write(audioBytes.data(), qint64(audioBytes.size()));
    // ffmpeg opens the file by name, so bytes still in Qt's buffer must be written out first.
    input.flush();
    // Each two-pole filter falls by 12 dB per octave below 100 Hz, so three in a row fall by about
    // 36.
    const std::string command = "ffmpeg -nostdin -v error -i '" + input.fileName().toStdString() +
                                "' -af highpass=f=100:poles=2,highpass=f=100:poles=2,"
                                "highpass=f=100:poles=2 -c:a pcm_s16le -f wav - 2>/dev/null";
    std::string wav;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            wav.append(buffer, read);
        // ffmpeg can fail after writing part of the file; dropping that part gives the caller
        // empty bytes, not a cut-off WAV.
        if (pclose(pipe) != 0)
            wav.clear();
    }
    return wav;
}

} // namespace

FakeAIServer::FakeAIServer() : m_server(std::make_unique<httplib::Server>())
{
    m_server->Post(
        ".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
    // Binding before the thread starts means m_port is known to the URL methods once the
    // constructor returns. Listening blocks, hence the thread.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Without this wait, an object destroyed at once could call stop() before the server runs, and
    // the join could then hang.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Sleeping handlers are woken before the server is stopped, because the listening thread ends only
// after its handlers return and the join waits for that thread. The flag is set under the lock so
// that a handler about to sleep cannot miss the wake-up.
FakeAIServer::~FakeAIServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_released.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString FakeAIServer::functionsBaseURL() const
{
    // The path must match functionsPrefix in handle(), or calls would arrive with an empty
    // endpoint.
    return QStringLiteral("http://127.0.0.1:%1/demo-frambolt/us-central1/").arg(m_port);
}

QString FakeAIServer::geminiBaseURL() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FakeAIServer::setReply(const std::string& endpoint, Reply reply)
{
    std::lock_guard lock(m_mutex);
    m_replies[endpoint] = std::move(reply);
}

void FakeAIServer::stall(const std::string& endpoint)
{
    std::lock_guard lock(m_mutex);
    // Stays set for the life of the server: release() clears only m_held.
    m_stalled[endpoint] = true;
}

void FakeAIServer::hold(const std::string& endpoint)
{
    std::lock_guard lock(m_mutex);
    m_held[endpoint] = true;
}

void FakeAIServer::release(const std::string& endpoint)
{
    {
        std::lock_guard lock(m_mutex);
        m_held[endpoint] = false;
    }
    // Handlers of several endpoints share this condition variable, so all are woken; those whose
    // endpoint is still held go back to sleep.
    m_released.notify_all();
}

void FakeAIServer::setTranscribesByEnergy(bool on)
{
    std::lock_guard lock(m_mutex);
    m_transcribesByEnergy = on;
}

void FakeAIServer::setCleansWithHighPass(bool on)
{
    std::lock_guard lock(m_mutex);
    m_cleansWithHighPass = on;
}

std::vector<std::pair<double, double>> FakeAIServer::soundStretches(const std::string& audioBytes)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/fake-ai-upload-XXXXXX"));
    if (!file.open())
        return {};
    file.write(audioBytes.data(), qint64(audioBytes.size()));
    file.flush();
    const std::string command = "ffmpeg -nostdin -v error -i '" + file.fileName().toStdString() +
                                "' -f s16le -ac 1 -ar 16000 - 2>/dev/null";
    std::vector<int16_t> samples;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        int16_t buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, sizeof(int16_t), 4096, pipe)) > 0)
            samples.insert(samples.end(), buffer, buffer + read);
        pclose(pipe);
    }
    constexpr int kRate = 16000;
    constexpr int kWindow = kRate / 50; // 20 ms
    std::vector<double> loudness;
    // A last part shorter than a window is left out: 1000 samples give three windows of 320, and
    // the remaining 40 are not measured.
    for (size_t i = 0; i + kWindow <= samples.size(); i += kWindow) {
        double sum = 0;
        for (int j = 0; j < kWindow; ++j)
            sum += double(samples[i + j]) * samples[i + j];
        loudness.push_back(std::sqrt(sum / kWindow));
    }
    const double peak = loudness.empty() ? 0 : *std::max_element(loudness.begin(), loudness.end());
    std::vector<std::pair<double, double>> stretches;
    // The threshold below is relative to the peak, so without this floor faint noise would pass a
    // tenth of its own loudness and count as sound.
    if (peak < 100) // silence
        return stretches;
    const double threshold = peak / 10;
    for (size_t i = 0; i < loudness.size(); ++i) {
        if (loudness[i] < threshold)
            continue;
        const double start = double(i) / 50, end = double(i + 1) / 50;
        // Neighbouring windows have no gap and extend the stretch here too. After a stretch ending
        // at 0.20, a loud window at 0.34 is joined (gap 0.14), while one at 0.36 starts a new
        // stretch (gap 0.16).
        if (!stretches.empty() && start - stretches.back().second < 0.15)
            stretches.back().second = end;
        else
            stretches.emplace_back(start, end);
    }
    return stretches;
}

std::vector<FakeAIServer::Request> FakeAIServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<FakeAIServer::Request> FakeAIServer::requests(const std::string& endpoint) const
{
    std::vector<Request> matching;
    // Filters a copy. requests() takes the lock itself, and m_mutex is not recursive, so it must
    // not be held here.
    for (const Request& r : requests()) {
        if (r.endpoint == endpoint)
            matching.push_back(r);
    }
    return matching;
}

std::optional<std::pair<std::string, std::string>>
FakeAIServer::decodeDataURL(const std::string& dataURL)
{
    const std::string prefix = "data:";
    const auto comma = dataURL.find(',');
    const auto marker = dataURL.find(";base64,");
    if (dataURL.rfind(prefix, 0) != 0 || comma == std::string::npos || marker + 7 != comma)
        return std::nullopt;
    // With this option a character outside the base64 alphabet fails the decoding; by default Qt
    // would skip it.
    auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(dataURL.substr(comma + 1)),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    // For "data:audio/wav;base64,AAAA" the prefix is 5 long and the marker at 14, so the type is
    // the 9 characters "audio/wav".
    return std::pair{dataURL.substr(prefix.size(), marker - prefix.size()),
                     decoded.decoded.toStdString()};
}

std::string FakeAIServer::tinyPNG()
{
    // A whole 2 × 2 picture: the media library decodes what it takes in.
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGM4YaMB"
                                  "RAwQCgAjXgSxbgN+HAAAAABJRU5ErkJggg==")
        .toStdString();
}

void FakeAIServer::handle(const httplib::Request& req, httplib::Response& res)
{
    Request request;
    request.path = req.path;
    // Each pair ends in "&", the last one too: "?alt=json" is kept as "alt=json&".
    for (const auto& [name, value] : req.params)
        request.query += name + "=" + value + "&";
    request.authorization = req.get_header_value("Authorization");
    request.apiKeyHeader = req.get_header_value("x-goog-api-key");
    request.contentType = req.get_header_value("Content-Type");
    // A body that does not parse becomes a discarded value instead of an exception; defaultReply()
    // then answers 400.
    request.body = nlohmann::json::parse(req.body, nullptr, false);
    const std::string functionsPrefix = "/demo-frambolt/us-central1/";
    // A path that fits neither form leaves the endpoint empty. The suffix ":generateContent" is 16
    // characters, so something must stand before it.
    if (req.path.rfind(functionsPrefix, 0) == 0)
        request.endpoint = req.path.substr(functionsPrefix.size());
    else if (req.path.size() > 16 && req.path.ends_with(":generateContent"))
        request.endpoint = "generateContent";
    if (request.body.is_object() && request.body.contains("audioBase64") &&
        request.body["audioBase64"].is_string()) {
        if (auto audio = decodeDataURL(request.body["audioBase64"].get<std::string>())) {
            request.audioMimeType = audio->first;
            request.audioBytes = audio->second;
        }
    }

    std::unique_lock lock(m_mutex);
    // Recorded before any waiting, so a test can see that a stalled or held call has arrived.
    m_requests.push_back(request);
    if (m_stalled[request.endpoint]) {
        m_released.wait(lock, [this] { return m_stopping; });
        res.status = 503;
        return;
    }
    // Stopping also ends a hold, and the call is then answered as usual, unlike a stalled one,
    // which gets 503.
    m_released.wait(lock, [&] { return m_stopping || !m_held[request.endpoint]; });
    const bool byEnergy = m_transcribesByEnergy;
    const bool highPass = m_cleansWithHighPass;
    // Looked up after the hold, so a reply set between hold() and release() still applies to the
    // waiting call.
    std::optional<Reply> scripted;
    if (auto it = m_replies.find(request.endpoint); it != m_replies.end())
        scripted = it->second;
    // ffmpeg may run below; with the lock kept, other calls and the test's own requests() would
    // wait for it.
    lock.unlock();

    Reply reply;
    // A scripted reply skips the token and key checks. The ffmpeg branches require a bearer token
    // and audio; calls lacking either fall through to defaultReply() for its 401 or 400.
    if (scripted)
        reply = *scripted;
    else if (byEnergy && request.endpoint == "transcribeAudio" &&
             request.authorization.rfind("Bearer ", 0) == 0 && !request.audioBytes.empty())
        reply = energyTranscript(request.audioBytes);
    else if (highPass && request.endpoint == "cleanAudio" &&
             request.authorization.rfind("Bearer ", 0) == 0 && !request.audioBytes.empty())
        reply = {200, nlohmann::json{{"audioBase64", "data:audio/wav;base64," +
                                                         base64(highPassedWav(request.audioBytes))}}
                          .dump()};
    else
        reply = defaultReply(request);
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
}

FakeAIServer::Reply FakeAIServer::defaultReply(const Request& request) const
{
    const bool function = request.endpoint == "transcribeAudio" ||
                          request.endpoint == "cleanAudio" ||
                          request.endpoint == "framboltGeneratePublishPost";
    // Checked before the body, so a call with neither token nor valid JSON gets 401. Only the
    // "Bearer " prefix is looked at, not the token.
    if (function && request.authorization.rfind("Bearer ", 0) != 0)
        return {401, jsonError("Sign in again: the request carries no ID token.")};
    if (request.endpoint == "generateContent" && request.apiKeyHeader.empty())
        return {403, nlohmann::json{{"error", {{"code", 403}, {"message", "No API key."}}}}.dump()};
    // Comes before the endpoint is matched, so an unknown path gets 404 only if its body is a JSON
    // object.
    if (!request.body.is_object())
        return {400, jsonError("The body is not a JSON object.")};

    if (request.endpoint == "transcribeAudio") {
        if (request.audioBytes.empty())
            return {400, jsonError("audioBase64 is not an audio data URL.")};
        return {200, nlohmann::json{{"language", "english"},
                                    {"text", "Hello world."},
                                    {"segments",
                                     {{{"start", 0.0}, {"end", 1.0}, {"text", "Hello world."}}}},
                                    {"words",
                                     {{{"word", "hello"}, {"start", 0.1}, {"end", 0.5}},
                                      {{"word", "world"}, {"start", 0.5}, {"end", 0.9}}}}}
                         .dump()};
    }
    if (request.endpoint == "cleanAudio") {
        if (request.audioBytes.empty())
            return {400, jsonError("audioBase64 is not an audio data URL.")};
        // The "cleaned" audio is the upload itself.
        return {200, nlohmann::json{{"audioBase64", "data:" + request.audioMimeType + ";base64," +
                                                        base64(request.audioBytes)}}
                         .dump()};
    }
    if (request.endpoint == "framboltGeneratePublishPost") {
        if (request.body.value("mode", "") == "cover") {
            return {200,
                    nlohmann::json{{"imageDataURL", "data:image/png;base64," + base64(tinyPNG())},
                                   {"usageRecorded", true}}
                        .dump()};
        }
        // A copy, as the shared package must stay without "usageRecorded" for the Gemini text
        // reply.
        nlohmann::json reply = samplePackage();
        reply["usageRecorded"] = true;
        return {200, reply.dump()};
    }
    if (request.endpoint == "generateContent") {
        nlohmann::json part;
        // The path decides the kind of reply: with "image" in it the part is a PNG, otherwise the
        // package serialized into a string, which the client has to parse a second time.
        if (request.path.find("image") != std::string::npos)
            part = {{"inlineData", {{"mimeType", "image/png"}, {"data", base64(tinyPNG())}}}};
        else
            part = {{"text", samplePackage().dump()}};
        // The nested braces put the part at candidates[0].content.parts[0].
        return {200, nlohmann::json{{"candidates", {{{"content", {{"parts", {part}}}}}}}}.dump()};
    }
    return {404, "{}"};
}

} // namespace frambolt::test
