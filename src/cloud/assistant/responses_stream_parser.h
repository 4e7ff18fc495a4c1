#pragma once

// Reads a server-sent-event stream of the Responses API kind (the provider's and the product
// backend's streamed answers) piece by piece as it arrives, reports the answer so far, and
// assembles the reply at the end.
//
// Framing: "event:" lines close the pending event and name the next; "data:" lines add to
// it (joined with a line feed); other lines, blank ones included, are ignored; the end of
// the body closes the last event. Events: response.created / response.in_progress,
// response.output_text.delta / .done, response.completed, error, and any other carrying a
// response object; an error envelope in any event fails the read, "[DONE]" is skipped.
//
// Reports: diagnostic lines as the events are read; the answer text and one progress record
// at most once per piece handed in, and once more at the end, each built from the output as
// it stands then. A slow reader therefore costs one scan of the output per piece, not one
// per event.
//
// Thread contract: one owner at a time; the callbacks run inside consume() and finish().

#include "cloud/assistant/chat_text.h"
#include "cloud/assistant/line_splitter.h"
#include "cloud/assistant/project_draft_tracker.h"
#include "cloud/assistant/project_chat_types.h"
#include "cloud/assistant/response_envelopes.h"

#include <nlohmann/json_fwd.hpp>

#include <QByteArrayView>
#include <QSet>
#include <QStringList>

#include <expected>
#include <optional>

namespace frambolt {

// The progress record of an output: phase `fallback` while the trimmed output is empty,
// else generatingProjectJSON with a payload draft, draftingResponse when a RESPONSE: or
// EDIT_SUMMARY: marker is there, else `fallback`. `outputCharacters`, when given, is the
// character count of the whole untrimmed output, kept by the caller as it grew, so only the
// white space at the ends is counted here. `draft` is the stream's own tracker of the payload
// draft (reset by the caller when the output is replaced rather than grown).
OpenAIProjectChatStreamUpdate
projectChatProgressUpdate(OpenAIProjectChatTransport transport, QStringView output,
                          OpenAIProjectChatProgressPhase fallback,
                          const std::optional<QString>& responseID, ProjectDraftTracker& draft,
                          std::optional<qsizetype> outputCharacters = std::nullopt);

// The value of an event-stream field line ("event:", "data:") after its name of
// `nameLength` bytes, without spaces and tabs at both ends.
QByteArrayView sseFieldValue(QByteArrayView line, qsizetype nameLength);

class ResponsesStreamParser {
public:
    using Error = OpenAIProjectChatServiceError;

    // Limits against a body that never ends: the output held, in UTF-16 code units, and the
    // data of one event, in bytes (32 MiB each).
    static constexpr qsizetype maximumOutputLength = 16 * 1024 * 1024;
    static constexpr qsizetype maximumEventDataBytes = 32 * 1024 * 1024;

    ResponsesStreamParser(OpenAIProjectChatTransport transport, ProjectChatCallbacks callbacks,
                          qsizetype maximumLineBytes = ChatLineSplitter::defaultMaximumLineBytes);

    // Reads one piece of the body. After a failure every call returns that failure.
    std::expected<void, Error> consume(QByteArrayView piece);
    // The end of the body: closes the last event, reports, and assembles the reply.
    std::expected<OpenAIProjectChatReply, Error> finish();
    // Whether the stream's last record came: a response.completed, .incomplete or .failed
    // event, an error, or "[DONE]". A reply assembles without one, but a body whose transfer cannot
    // prove its own end (HttpResponseHead::isChunked()) was cut when it is missing. Known
    // for certain after finish(), which closes the last event.
    bool reachedEnd() const { return m_reachedEnd; }

private:
    bool handleLine(QByteArrayView line);
    void flushCurrentEvent();
    void handleEvent(QByteArrayView data);
    // The parts of handleEvent, by the event's name: an error envelope (true when it ended the
    // answer), the response's start, the text done, the completion, the error event, and any
    // other event carrying a response envelope.
    bool failedWithErrorEnvelope(const nlohmann::json& data, const QString& transport);
    void handleLifecycleEvent(const QByteArray& name, const nlohmann::json* data,
                              const QString& transport);
    void handleTextDone(const nlohmann::json& data, const QString& transport);
    void handleCompleted(const nlohmann::json& data, const QString& transport);
    void handleErrorEvent(QByteArrayView bytes, const nlohmann::json& data,
                          const QString& transport);
    void handleEnvelopeEvent(const nlohmann::json& data, const QString& transport);
    void handleDeltaEvent(QByteArrayView data);
    void appendDelta(const QString& delta);
    void mergeMetadata(const OpenAIProjectChatResponseEnvelope& envelope);
    void replaceOutput(QString text);
    void requestProgress(OpenAIProjectChatProgressPhase fallback);
    void deliverReports();
    void log(const QString& line) const;
    bool logging() const { return bool(m_callbacks.onDiagnosticLog); }
    std::expected<OpenAIProjectChatReply, Error> assembleReply();
    void fail(Error error);

    OpenAIProjectChatTransport m_transport;
    ProjectChatCallbacks m_callbacks;
    ChatLineSplitter m_lines;

    QByteArray m_eventName;
    bool m_hasEventName = false;
    QByteArray m_pendingData; // the event's data lines, joined by line feeds
    bool m_hasPendingData = false;
    QString m_output;
    chat_text::GrowingCharacterCount m_outputCharacters;
    ProjectDraftTracker m_draft;
    std::optional<QString> m_responseID;
    std::optional<std::int64_t> m_totalTokens;
    std::optional<OpenAIProjectChatResponseEnvelope> m_finalEnvelope; // of response.completed
    int m_eventCount = 0;
    int m_deltaCount = 0;
    qsizetype m_outputCharactersAtLastDeltaLog = 0;
    QSet<QString> m_seenEventNames;

    bool m_textDue = false;
    std::optional<OpenAIProjectChatProgressPhase> m_progressDue;
    std::optional<QString> m_progressResponseID;
    std::optional<Error> m_error;
    bool m_finished = false;
    bool m_reachedEnd = false;
};

} // namespace frambolt
