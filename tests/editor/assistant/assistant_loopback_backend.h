#pragma once

// A loopback stand-in for the product backend's chat function and the provider's Responses
// API, answering each request with the next scripted answer as a real event stream: the
// answer text in small delta events, then the completed response with its ID and usage. An
// answer may hold its completion until the test opens its gate, or break off after a number of
// characters. Each scripted answer answers one request; the last one keeps answering until the
// test scripts another.

#include "cloud/assistant/assistant_test_support.h"

#include <QString>

#include <deque>
#include <mutex>

namespace frambolt::test {

struct ScriptedAnswer {
    QString text; // RESPONSE:/EDIT_SUMMARY:/OPERATIONS_JSON:/PROJECT_JSON: sections
    QString responseID = QStringLiteral("resp_1");
    int totalTokens = 0;      // 0: no usage reported
    int cutAfter = -1;        // characters of text streamed before the connection breaks
    bool waitForGate = false; // stream the text, hold the completed response until openGate()
};

// The reply format's four sections.
inline QString answerText(const QString& response, const QString& summary = QStringLiteral("NONE"),
                          const QString& operations = QStringLiteral("NONE"),
                          const QString& project = QStringLiteral("NONE"))
{
    return QStringLiteral("RESPONSE:\n") + response + QStringLiteral("\n\nEDIT_SUMMARY:\n") +
           summary + QStringLiteral("\n\nOPERATIONS_JSON:\n") + operations +
           QStringLiteral("\n\nPROJECT_JSON:\n") + project;
}

class AssistantLoopbackBackend {
public:
    explicit AssistantLoopbackBackend(const std::string& path = "/functions/projectChat")
    {
        loopback.server.Post(path, [this](const httplib::Request& request,
                                          httplib::Response& response) {
            loopback.record(request);
            ScriptedAnswer answer;
            {
                std::lock_guard lock(m_mutex);
                if (!m_answers.empty()) {
                    answer = m_answers.front();
                    if (m_answers.size() > 1)
                        m_answers.pop_front();
                    else
                        m_lastServed = true;
                }
            }
            const std::string body = stream(answer);
            const size_t cut = answer.cutAfter < 0 ? std::string::npos : cutOffset(answer);
            // A held answer streams its text, then waits for the gate before the completed
            // response while watching the connection.
            const size_t hold =
                answer.waitForGate ? body.size() - completed(answer).size() : std::string::npos;
            auto offset = std::make_shared<size_t>(0);
            response.status = 200;
            response.set_chunked_content_provider(
                "text/event-stream",
                [this, body, cut, hold, offset](size_t, httplib::DataSink& sink) {
                    if (*offset >= hold) {
                        while (!gateOpen()) {
                            if (loopback.stopping || !sink.is_writable())
                                return false;
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        }
                    }
                    if (*offset >= body.size() || *offset >= cut) {
                        if (cut != std::string::npos)
                            return false; // the connection breaks
                        sink.done();
                        return true;
                    }
                    const size_t end = std::min({body.size(), cut, *offset < hold ? hold : body.size()});
                    const size_t n = std::min<size_t>(200, end - *offset);
                    const bool ok = sink.write(body.data() + *offset, n);
                    *offset += n;
                    return ok && !loopback.stopping;
                },
                [this](bool success) {
                    std::lock_guard lock(m_mutex);
                    if (!success)
                        ++m_closedEarly;
                });
        });
    }
    ~AssistantLoopbackBackend() { openGate(); }

    void answer(ScriptedAnswer answer)
    {
        std::lock_guard lock(m_mutex);
        if (m_lastServed)
            m_answers.clear();
        m_lastServed = false;
        m_answers.push_back(std::move(answer));
    }
    void openGate()
    {
        std::lock_guard lock(m_mutex);
        m_gateOpen = true;
    }
    void closeGate()
    {
        std::lock_guard lock(m_mutex);
        m_gateOpen = false;
    }
    bool gateOpen() const
    {
        std::lock_guard lock(m_mutex);
        return m_gateOpen;
    }
    // Streams the server ended before their end (the client went away or the answer broke).
    int closedEarly() const
    {
        std::lock_guard lock(m_mutex);
        return m_closedEarly;
    }

    AssistantLoopback loopback;

private:
    static std::string event(const std::string& json)
    {
        const std::string type = nlohmann::json::parse(json).value("type", "");
        return "event: " + type + "\ndata: " + json + "\n\n";
    }
    // The stream up to the last delta within the first `cutAfter` characters of text.
    static size_t cutOffset(const ScriptedAnswer& answer)
    {
        size_t size = created(answer).size();
        for (const std::string& piece : deltas(answer.text.left(answer.cutAfter)))
            size += piece.size();
        return size;
    }
    static std::string created(const ScriptedAnswer& answer)
    {
        return event(nlohmann::json{
            {"type", "response.created"},
            {"response",
             {{"id", answer.responseID.toStdString()}, {"output", nlohmann::json::array()}}}}
                         .dump());
    }
    static std::vector<std::string> deltas(const QString& text)
    {
        std::vector<std::string> events;
        for (qsizetype i = 0; i < text.size(); i += 7) {
            nlohmann::json delta{{"type", "response.output_text.delta"},
                                 {"delta", text.mid(i, 7).toStdString()}};
            events.push_back(event(delta.dump()));
        }
        return events;
    }
    static std::string completed(const ScriptedAnswer& answer)
    {
        nlohmann::json completed{
            {"type", "response.completed"},
            {"response",
             {{"id", answer.responseID.toStdString()},
              {"output",
               {{{"type", "message"},
                 {"content",
                  {{{"type", "output_text"}, {"text", answer.text.toStdString()}}}}}}}}}};
        if (answer.totalTokens > 0)
            completed["response"]["usage"] = {{"total_tokens", answer.totalTokens}};
        return event(completed.dump());
    }
    static std::string stream(const ScriptedAnswer& answer)
    {
        std::string body = created(answer);
        for (const std::string& piece : deltas(answer.text))
            body += piece;
        return body + completed(answer);
    }

    mutable std::mutex m_mutex;
    bool m_gateOpen = false;
    std::deque<ScriptedAnswer> m_answers;
    bool m_lastServed = false; // the one answer left has answered a request
    int m_closedEarly = 0;
};

} // namespace frambolt::test
