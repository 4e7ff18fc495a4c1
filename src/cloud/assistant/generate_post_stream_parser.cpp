/*
 * Turns the pieces of a generatePost answer into progress reports and one final reply. consume()
 * passes each piece to the line splitter, which calls handleLine() for every complete line;
 * handleLine() updates the text, the character count and the token total and marks a report as
 * due. deliverReports() then runs once per piece, after the splitter is done with it. finish()
 * flushes the last line and parses the collected text. The first error is stored in m_error and
 * ends the reading: both public methods return it from then on.
 */
#include "cloud/assistant/generate_post_stream_parser.h"

#include "cloud/assistant/reply_parser.h"
#include "cloud/assistant/response_envelopes.h"
#include "cloud/assistant/responses_stream_parser.h"
#include "cloud/http_client.h"

namespace frambolt {

namespace {

namespace parser = ProjectChatReplyParser;

// Growth of the output, in characters, that triggers another progress log line: after a log at 100
// characters, the next comes at 612 or later.
constexpr qsizetype logStepCharacters = 512;

} // namespace

GeneratePostStreamParser::GeneratePostStreamParser(QString endpoint, ProjectChatCallbacks callbacks,
                                                   qsizetype maximumLineBytes)
    : m_endpoint(std::move(endpoint)), m_callbacks(std::move(callbacks)), m_lines(maximumLineBytes)
{
}

void GeneratePostStreamParser::log(const QString& line) const
{
    if (m_callbacks.onDiagnosticLog)
        m_callbacks.onDiagnosticLog(line);
}

std::expected<void, GeneratePostStreamParser::Error>
GeneratePostStreamParser::consume(QByteArrayView piece)
{
    // An error is sticky, so a caller that keeps feeding gets the same error back and the piece is
    // not read.
    if (m_error)
        return std::unexpected(*m_error);
    const auto status =
        m_lines.feed(piece, [this](QByteArrayView line) { return handleLine(line); });
    if (status == ChatLineSplitter::Status::lineTooLong && !m_error)
        m_error = Error::of(AIServiceError::invalidResponse);
    // Checked before the reports go out: when a piece holds good lines followed by a failing one,
    // the text of the good lines is not reported.
    if (m_error)
        return std::unexpected(*m_error);
    deliverReports();
    return {};
}

bool GeneratePostStreamParser::handleLine(QByteArrayView line)
{
    if (!line.startsWith("data:"))
        return true;
    // Counts data lines even when they are skipped below, so the first-line log further down
    // appears only if the very first data line decodes.
    ++m_dataLineCount;
    // 5 is the length of "data:". Malformed bytes become U+FFFD before the JSON parser sees them.
    const QByteArray bytes = utf8Line(sseFieldValue(line, 5));
    const auto data = parseJsonLimited(bytes.constData(), bytes.size());
    // Data that is not JSON, such as a closing [DONE] marker, is passed over and reading goes on;
    // only an error message or too much output makes this method stop the stream.
    if (!data)
        return true;
    const auto envelope = OpenAIProjectChatGeneratePostStreamEnvelope::decode(*data);
    if (!envelope)
        return true;
    if (auto message = envelope->resolvedErrorMessage()) {
        m_error = Error::requestFailed(*message);
        return false;
    }

    const QString full = envelope->fullContent ? envelope->fullContent->trimmed() : QString();
    const bool hasDelta = envelope->content && !envelope->content->isEmpty();
    // The whole text wins over a delta in the same line, because it replaces the output instead of
    // extending it. With "Hel" collected, a fullContent of " Hello " leaves "Hello" and the line's
    // content is ignored. A blank fullContent counts as absent, so the delta is used.
    if (!full.isEmpty()) {
        if (full.size() > ResponsesStreamParser::maximumOutputLength) {
            m_error = Error::of(AIServiceError::invalidResponse);
            return false;
        }
        m_output = full;
        // The counter and the draft tracker both follow m_output as it grows, so they must start
        // over when the text is replaced.
        m_outputCharacters.reset(m_output);
        m_draft.reset();
    } else if (hasDelta) {
        // Tested before appending, so m_output never grows past the limit. Sizes here are UTF-16
        // units, not the characters counted for the log.
        if (m_output.size() + envelope->content->size() >
            ResponsesStreamParser::maximumOutputLength) {
            m_error = Error::of(AIServiceError::invalidResponse);
            return false;
        }
        // The counter takes the text before the addition and the addition itself, so it has to run
        // before m_output changes.
        m_outputCharacters.append(m_output, *envelope->content);
        m_output.append(*envelope->content);
    }
    if (envelope->usage) {
        // A later total replaces an earlier one, while usage without a total keeps what is known.
        if (auto total = envelope->usage->resolvedTotalTokens())
            m_totalTokens = total;
    }
    const qsizetype characters = m_outputCharacters.count();
    if (m_dataLineCount == 1 || characters - m_outputCharactersAtLastLog >= logStepCharacters) {
        m_outputCharactersAtLastLog = characters;
        // Tested here although log() tests it too, so that the message is not built when nobody
        // listens.
        if (m_callbacks.onDiagnosticLog) {
            log(QStringLiteral("backend /%1 compatibility stream lines=%2 outputChars=%3 "
                               "fullContent=%4 delta=%5")
                    .arg(m_endpoint, QString::number(m_dataLineCount), QString::number(characters),
                         envelope->fullContent ? QStringLiteral("true") : QStringLiteral("false"),
                         hasDelta ? QStringLiteral("true") : QStringLiteral("false")));
        }
    }
    // Set for every decoded line without an error, including one that carried only usage.
    m_reportsDue = true;
    return true;
}

void GeneratePostStreamParser::deliverReports()
{
    // The flag merges all lines of a piece into one report; a piece that completes no usable line
    // reports nothing.
    if (!m_reportsDue)
        return;
    m_reportsDue = false;
    if (m_callbacks.onAssistantTextUpdate) {
        const QString preview = m_draft.preview(m_output);
        if (!preview.isEmpty())
            m_callbacks.onAssistantTextUpdate(OpenAIProjectChatTransport::framboltAI, preview);
    }
    if (m_callbacks.onStreamUpdate) {
        m_callbacks.onStreamUpdate(
            projectChatProgressUpdate(OpenAIProjectChatTransport::framboltAI, m_output,
                                      OpenAIProjectChatProgressPhase::draftingResponse,
                                      std::nullopt, m_draft, m_outputCharacters.count()));
    }
}

std::expected<OpenAIProjectChatReply, GeneratePostStreamParser::Error>
GeneratePostStreamParser::finish()
{
    if (m_error)
        return std::unexpected(*m_error);
    // Works once: a second call fails with invalidResponse instead of parsing the text again.
    if (m_finished)
        return std::unexpected(Error::of(AIServiceError::invalidResponse));
    m_finished = true;
    // The last line may come without a terminator. It goes through the same handler and can still
    // raise an error or add text, hence the second error check and the extra report.
    m_lines.finish([this](QByteArrayView line) { return handleLine(line); });
    if (m_error)
        return std::unexpected(*m_error);
    deliverReports();

    const QString text = m_output.trimmed();
    if (text.isEmpty()) {
        log(QStringLiteral("backend /%1 compatibility invalid: no streamed output lines=%2")
                .arg(m_endpoint, QString::number(m_dataLineCount)));
        return std::unexpected(Error::of(AIServiceError::invalidResponse));
    }
    auto reply = parser::parseReply(text, std::nullopt, m_totalTokens);
    reply.transport = OpenAIProjectChatTransport::framboltAI;
    if (m_callbacks.onDiagnosticLog) {
        log(QStringLiteral("backend /%1 compatibility raw model output %2")
                .arg(m_endpoint, parser::diagnosticPreview(text, 4000)));
        log(QStringLiteral("backend /%1 compatibility parsed reply %2")
                .arg(m_endpoint, parser::replyDiagnosticSummary(reply, true)));
    }
    return reply;
}

} // namespace frambolt
