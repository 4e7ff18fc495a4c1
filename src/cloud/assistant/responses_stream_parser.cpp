#include "cloud/assistant/responses_stream_parser.h"

#include "cloud/assistant/delta_event_reader.h"
#include "cloud/assistant/reply_parser.h"
#include "cloud/http_client.h"

namespace frambolt {

namespace {

using Phase = OpenAIProjectChatProgressPhase;
namespace parser = ProjectChatReplyParser;

QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

QByteArrayView sseFieldValue(QByteArrayView line, qsizetype nameLength)
{
    QByteArrayView rest = line.sliced(nameLength);
    while (!rest.isEmpty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest = rest.sliced(1);
    while (!rest.isEmpty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.chop(1);
    return rest;
}

namespace {

// Characters between two log lines of a growing output.
constexpr qsizetype responsesLogStepCharacters = 512;

} // namespace

OpenAIProjectChatStreamUpdate projectChatProgressUpdate(OpenAIProjectChatTransport transport,
                                                        QStringView output, Phase fallback,
                                                        const std::optional<QString>& responseID,
                                                        ProjectDraftTracker& draft,
                                                        std::optional<qsizetype> outputCharacters)
{
    const QStringView trimmedOutput = output.trimmed();
    OpenAIProjectChatStreamUpdate update;
    update.transport = transport;
    update.responseID = responseID;
    ProjectDraftTracker::Draft found = draft.update(output);
    if (found.text) {
        update.proposedProjectJSONPreview = std::move(found.text);
        update.proposedProjectJSONCharacterCount = found.characterCount;
    }
    if (trimmedOutput.isEmpty())
        update.phase = fallback;
    else if (update.proposedProjectJSONPreview && !update.proposedProjectJSONPreview->isEmpty())
        update.phase = Phase::generatingProjectJSON;
    else if (draft.contains(output, u"RESPONSE:") || draft.contains(output, u"EDIT_SUMMARY:"))
        update.phase = Phase::draftingResponse;
    else
        update.phase = fallback;
    update.previewText = draft.preview(output);
    if (outputCharacters && !trimmedOutput.isEmpty()) {
        const qsizetype lead = trimmedOutput.data() - output.data();
        const qsizetype trail = output.size() - lead - trimmedOutput.size();
        update.rawOutputCharacterCount = *outputCharacters -
                                         chat_text::characterCount(output.left(lead)) -
                                         chat_text::characterCount(output.right(trail));
    } else {
        update.rawOutputCharacterCount = chat_text::characterCount(trimmedOutput);
    }
    return update;
}

ResponsesStreamParser::ResponsesStreamParser(OpenAIProjectChatTransport transport,
                                             ProjectChatCallbacks callbacks,
                                             qsizetype maximumLineBytes)
    : m_transport(transport), m_callbacks(std::move(callbacks)), m_lines(maximumLineBytes)
{
}

void ResponsesStreamParser::log(const QString& line) const
{
    if (m_callbacks.onDiagnosticLog)
        m_callbacks.onDiagnosticLog(line);
}

void ResponsesStreamParser::fail(Error error)
{
    if (!m_error)
        m_error = std::move(error);
}

std::expected<void, ResponsesStreamParser::Error>
ResponsesStreamParser::consume(QByteArrayView piece)
{
    if (m_error)
        return std::unexpected(*m_error);
    const auto status =
        m_lines.feed(piece, [this](QByteArrayView line) { return handleLine(line); });
    if (status == ChatLineSplitter::Status::lineTooLong)
        fail(Error::of(AIServiceError::invalidResponse));
    if (m_error)
        return std::unexpected(*m_error);
    deliverReports();
    return {};
}

std::expected<OpenAIProjectChatReply, ResponsesStreamParser::Error> ResponsesStreamParser::finish()
{
    if (m_error)
        return std::unexpected(*m_error);
    if (m_finished)
        return std::unexpected(Error::of(AIServiceError::invalidResponse));
    m_finished = true;
    m_lines.finish([this](QByteArrayView line) { return handleLine(line); });
    if (!m_error)
        flushCurrentEvent();
    if (m_error)
        return std::unexpected(*m_error);
    deliverReports();
    return assembleReply();
}

bool ResponsesStreamParser::handleLine(QByteArrayView line)
{
    if (line.startsWith("event:")) {
        flushCurrentEvent();
        // Emptied, not freed: the next name fits where this one was.
        m_eventName.truncate(0);
        m_eventName.append(sseFieldValue(line, 6));
        m_hasEventName = true;
    } else if (line.startsWith("data:")) {
        const QByteArrayView value = sseFieldValue(line, 5);
        if (m_pendingData.size() + value.size() + 1 > maximumEventDataBytes) {
            fail(Error::of(AIServiceError::invalidResponse));
        } else {
            if (m_hasPendingData)
                m_pendingData.append('\n');
            m_pendingData.append(value);
            m_hasPendingData = true;
        }
    }
    return !m_error;
}

void ResponsesStreamParser::flushCurrentEvent()
{
    if (!m_hasPendingData) {
        m_hasEventName = false;
        return;
    }
    // Almost always valid UTF-8, then read in place.
    const bool valid = QtPrivate::isValidUtf8(m_pendingData);
    const QByteArray repaired = valid ? QByteArray() : utf8Line(m_pendingData);
    const QByteArrayView payload = valid ? QByteArrayView(m_pendingData) : QByteArrayView(repaired);
    m_hasPendingData = false;
    if (payload == "[DONE]") {
        m_reachedEnd = true;
        if (logging()) {
            log(QStringLiteral("stream %1 event=[DONE] events=%2 outputChars=%3")
                    .arg(transportCaseName(m_transport), number(m_eventCount),
                         number(m_outputCharacters.count())));
        }
        m_pendingData.truncate(0);
        m_hasEventName = false;
        return;
    }
    if (m_hasEventName && m_eventName == "response.output_text.delta")
        handleDeltaEvent(payload);
    else
        handleEvent(payload);
    m_pendingData.truncate(0);
    m_hasEventName = false;
}

void ResponsesStreamParser::mergeMetadata(const OpenAIProjectChatResponseEnvelope& envelope)
{
    if (auto id = envelope.resolvedResponseID())
        m_responseID = std::move(id);
    if (auto tokens = envelope.resolvedTotalTokens())
        m_totalTokens = tokens;
}

void ResponsesStreamParser::replaceOutput(QString text)
{
    if (text.size() > maximumOutputLength) {
        fail(Error::of(AIServiceError::invalidResponse));
        return;
    }
    m_output = std::move(text);
    m_outputCharacters.reset(m_output);
    m_draft.reset();
}

void ResponsesStreamParser::handleDeltaEvent(QByteArrayView bytes)
{
    // The envelopes' rules, read without a JSON tree: this event comes thousands of times.
    const DeltaEventData data = readDeltaEventData(bytes);
    if (data.errorMessage) {
        const QString message = data.errorMessage->trimmed();
        if (!message.isEmpty()) {
            if (logging()) {
                log(QStringLiteral("stream %1 error envelope message=%2")
                        .arg(transportCaseName(m_transport),
                             parser::diagnosticPreview(message, 240)));
            }
            m_reachedEnd = true;
            fail(Error::requestFailed(message));
            return;
        }
    }
    ++m_eventCount;
    if (!data.deltaDecodes || !data.delta || data.delta->isEmpty())
        return;
    appendDelta(*data.delta);
}

void ResponsesStreamParser::appendDelta(const QString& delta)
{
    if (m_output.size() + delta.size() > maximumOutputLength) {
        fail(Error::of(AIServiceError::invalidResponse));
        return;
    }
    ++m_deltaCount;
    m_outputCharacters.append(m_output, delta);
    m_output.append(delta);
    const qsizetype characters = m_outputCharacters.count();
    if (m_deltaCount == 1 ||
        characters - m_outputCharactersAtLastDeltaLog >= responsesLogStepCharacters) {
        m_outputCharactersAtLastDeltaLog = characters;
        if (logging()) {
            log(QStringLiteral("stream %1 delta count=%2 outputChars=%3")
                    .arg(transportCaseName(m_transport), number(m_deltaCount), number(characters)));
        }
    }
    m_textDue = true;
    requestProgress(Phase::draftingResponse);
}

void ResponsesStreamParser::handleEvent(QByteArrayView bytes)
{
    const auto data = parseJsonLimited(bytes.constData(), bytes.size());
    const QString transport = transportCaseName(m_transport);
    if (data && failedWithErrorEnvelope(*data, transport))
        return;
    ++m_eventCount;
    const QByteArray nameBytes = m_hasEventName ? m_eventName : QByteArray();
    const auto is = [&nameBytes](const char* kind) { return nameBytes == kind; };
    if (is("response.completed") || is("response.incomplete") || is("response.failed") ||
        is("error"))
        m_reachedEnd = true;

    if (is("response.created") || is("response.in_progress")) {
        handleLifecycleEvent(nameBytes, data ? &*data : nullptr, transport);
        return;
    }
    if (!data)
        return;
    if (is("response.output_text.done"))
        handleTextDone(*data, transport);
    else if (is("response.completed"))
        handleCompleted(*data, transport);
    else if (is("error"))
        handleErrorEvent(bytes, *data, transport);
    else
        handleEnvelopeEvent(*data, transport);
}

bool ResponsesStreamParser::failedWithErrorEnvelope(const nlohmann::json& data,
                                                    const QString& transport)
{
    const auto error = OpenAIProjectChatStreamErrorEnvelope::decode(data);
    if (!error || !error->message)
        return false;
    const QString message = error->message->trimmed();
    if (message.isEmpty())
        return false;
    if (logging()) {
        log(QStringLiteral("stream %1 error envelope message=%2")
                .arg(transport, parser::diagnosticPreview(message, 240)));
    }
    m_reachedEnd = true; // the server ended the answer with its error
    fail(Error::requestFailed(message));
    return true;
}

void ResponsesStreamParser::handleLifecycleEvent(const QByteArray& nameBytes,
                                                 const nlohmann::json* data,
                                                 const QString& transport)
{
    const QString name = QString::fromUtf8(nameBytes);
    if (data) {
        if (auto envelope = decodeStreamResponseEnvelope(*data))
            mergeMetadata(*envelope);
    }
    if (!m_seenEventNames.contains(name)) {
        m_seenEventNames.insert(name);
        if (logging()) {
            const bool hasID = m_responseID && !m_responseID->isEmpty();
            log(QStringLiteral("stream %1 event=%2 responseID=%3 tokens=%4")
                    .arg(transport, name, hasID ? QStringLiteral("true") : QStringLiteral("false"),
                         number(m_totalTokens.value_or(0))));
        }
    }
    requestProgress(Phase::preparingContext);
}

void ResponsesStreamParser::handleTextDone(const nlohmann::json& data, const QString& transport)
{
    const auto envelope = OpenAIProjectChatStreamDoneEnvelope::decode(data);
    if (!envelope)
        return;
    const QString text = envelope->text ? envelope->text->trimmed() : QString();
    if (logging()) {
        log(QStringLiteral("stream %1 output_text.done textChars=%2 textPreview=%3")
                .arg(transport, number(chat_text::characterCount(text)),
                     parser::diagnosticPreview(text, 2000)));
    }
    if (text.isEmpty())
        return;
    replaceOutput(text);
    m_textDue = true;
    requestProgress(Phase::draftingResponse);
}

void ResponsesStreamParser::handleCompleted(const nlohmann::json& data, const QString& transport)
{
    auto envelope = decodeStreamResponseEnvelope(data);
    if (!envelope)
        return;
    mergeMetadata(*envelope);
    const QString text = envelope->resolvedOutputText().trimmed();
    m_finalEnvelope = std::move(envelope);
    if (!text.isEmpty())
        replaceOutput(text);
    if (logging()) {
        log(QStringLiteral("stream %1 completed outputChars=%2 tokens=%3")
                .arg(transport, number(m_outputCharacters.count()),
                     number(m_totalTokens.value_or(0))));
    }
    requestProgress(Phase::finalizingResponse);
}

void ResponsesStreamParser::handleErrorEvent(QByteArrayView bytes, const nlohmann::json& data,
                                             const QString& transport)
{
    const auto envelope = decodeStreamResponseEnvelope(data);
    if (!envelope)
        return;
    mergeMetadata(*envelope);
    if (logging()) {
        log(QStringLiteral("stream %1 error event body %2")
                .arg(transport, parser::responseDataDiagnosticSummary(bytes.toByteArray())));
    }
    if (auto structured = envelope->structuredReply())
        fail(Error::requestFailed(structured->assistantMessage));
    else
        fail(Error::requestFailed(envelope->resolvedOutputText().trimmed()));
}

void ResponsesStreamParser::handleEnvelopeEvent(const nlohmann::json& data,
                                                const QString& transport)
{
    const auto envelope = decodeStreamResponseEnvelope(data);
    if (!envelope)
        return;
    mergeMetadata(*envelope);
    const QString text = envelope->resolvedOutputText().trimmed();
    if (text.isEmpty())
        return;
    replaceOutput(text);
    if (logging()) {
        log(QStringLiteral("stream %1 event=%2 envelope outputChars=%3")
                .arg(transport,
                     m_hasEventName ? QString::fromUtf8(m_eventName) : QStringLiteral("unknown"),
                     number(m_outputCharacters.count())));
    }
    requestProgress(Phase::draftingResponse);
}

void ResponsesStreamParser::requestProgress(Phase fallback)
{
    // The record describes the stream as of the last event that asked for one: an ID that a
    // later event merges without asking is reported with that event's successor, whatever
    // piece of the body the events arrived in.
    m_progressDue = fallback;
    m_progressResponseID = m_responseID;
}

void ResponsesStreamParser::deliverReports()
{
    if (m_textDue) {
        m_textDue = false;
        if (m_callbacks.onAssistantTextUpdate) {
            const QString preview = m_draft.preview(m_output);
            if (!preview.isEmpty())
                m_callbacks.onAssistantTextUpdate(m_transport, preview);
        }
    }
    if (m_progressDue) {
        const Phase fallback = *std::exchange(m_progressDue, std::nullopt);
        if (m_callbacks.onStreamUpdate) {
            m_callbacks.onStreamUpdate(projectChatProgressUpdate(m_transport, m_output, fallback,
                                                                 m_progressResponseID, m_draft,
                                                                 m_outputCharacters.count()));
        }
    }
}

std::expected<OpenAIProjectChatReply, ResponsesStreamParser::Error>
ResponsesStreamParser::assembleReply()
{
    const QString transport = transportCaseName(m_transport);
    if (m_finalEnvelope) {
        if (auto reply = m_finalEnvelope->structuredReply()) {
            reply->transport = m_transport;
            if (logging()) {
                log(QStringLiteral("stream %1 final structured %2")
                        .arg(transport, parser::replyDiagnosticSummary(*reply, true)));
            }
            return *reply;
        }
        const QString text = m_finalEnvelope->resolvedOutputText().trimmed();
        if (!text.isEmpty()) {
            auto reply = parser::parseReply(text, m_finalEnvelope->resolvedResponseID(),
                                            m_finalEnvelope->resolvedTotalTokens());
            reply.transport = m_transport;
            if (logging()) {
                log(QStringLiteral("stream %1 final completed raw output %2")
                        .arg(transport, parser::diagnosticPreview(text, 4000)));
                log(QStringLiteral("stream %1 final completed text %2")
                        .arg(transport, parser::replyDiagnosticSummary(reply, true)));
            }
            return reply;
        }
    }
    const QString text = m_output.trimmed();
    if (!text.isEmpty()) {
        auto reply = parser::parseReply(text, m_responseID, m_totalTokens);
        reply.transport = m_transport;
        if (logging()) {
            log(QStringLiteral("stream %1 final accumulated raw output %2")
                    .arg(transport, parser::diagnosticPreview(text, 4000)));
            log(QStringLiteral("stream %1 final accumulated %2")
                    .arg(transport, parser::replyDiagnosticSummary(reply, true)));
        }
        return reply;
    }
    if (logging()) {
        log(QStringLiteral("stream %1 invalid: no output events=%2 deltas=%3")
                .arg(transport, number(m_eventCount), number(m_deltaCount)));
    }
    return std::unexpected(Error::of(AIServiceError::invalidResponse));
}

} // namespace frambolt
