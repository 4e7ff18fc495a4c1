/*
 * Carries one assistant request through its routes until it succeeds, fails or is cancelled.
 * start() picks the backend or the direct route; the backend route walks the endpoints by index
 * and may end in the direct one. Each attempt goes through startCall(), which clears the
 * per-response state. The head handler then picks how the body is read, onChunk() feeds that
 * reader, and the done handler turns the result into a reply, an error or the next attempt.
 * m_finished is the shared gate: once it is set, late network events and second outcomes are
 * dropped.
 */
#include "cloud/assistant/project_chat_run.h"

#include "cloud/ai/unreachable_service.h"

#include "cloud/assistant/chat_text.h"
#include "cloud/assistant/project_chat_prompts.h"
#include "cloud/assistant/reply_parser.h"
#include "cloud/assistant/response_envelopes.h"

#include <QNetworkReply>
#include <QPointer>
#include <QStringDecoder>

namespace frambolt {

namespace {

namespace parser = ProjectChatReplyParser;
using Error = OpenAIProjectChatServiceError;
// Valid indexes into projectChatEndpointCandidates are 0 to 2; tryEndpoint() treats 3 as the end
// of the list, so this number must agree with that array.
constexpr int endpointCount = 3;

QString truth(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString trimmedOrEmpty(const std::optional<QString>& value)
{
    return value ? value->trimmed() : QString();
}

// Unlike trimmedOrEmpty(), this counts a string of blanks as present; it is used for the
// true/false values in log lines and decides no route.
bool present(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

// The body as trimmed UTF-8 text; none when it is not UTF-8 or blank.
std::optional<QString> trimmedUtf8(const QByteArray& body)
{
    // Stateless makes a sequence cut off at the end of the body an error instead of holding it
    // back for a next call, so a truncated character rejects the whole body.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts lazily; storing the result in a QString runs the conversion, which has to
    // happen before hasError() can tell anything.
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

// The client and the configuration are kept by reference and must outlive the run. Nothing is sent
// before start(), which leaves the owner time to connect to finished().
ProjectChatRun::ProjectChatRun(HttpClient& http,
                               const ProjectChatServiceConfiguration& configuration,
                               ProjectChatRequest request, ProjectChatCallbacks callbacks,
                               ProjectChatCompletion done, QObject* parent)
    : QObject(parent), m_http(http), m_configuration(configuration), m_request(std::move(request)),
      m_callbacks(std::move(callbacks)), m_done(std::move(done))
{
}

void ProjectChatRun::log(const QString& line) const
{
    if (m_callbacks.onDiagnosticLog)
        m_callbacks.onDiagnosticLog(line);
}

QString ProjectChatRun::knowledgeBase() const
{
    return m_configuration.knowledgeBaseMarkdown.isEmpty()
               ? ProjectChatPrompts::builtInKnowledgeBaseMarkdown()
               : m_configuration.knowledgeBaseMarkdown;
}

// The flag is set before the completion handler runs, so a cancel() made from inside that handler
// does nothing. finished() comes last because the owner reacts to it by letting go of the run.
void ProjectChatRun::succeed(OpenAIProjectChatReply reply)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_done)
        m_done(std::move(reply));
    emit finished();
}

// Unlike succeed(), this can be reached in the middle of a transfer, for example from onChunk() on
// an oversized body, so the call is aborted too. It also runs before any call exists, when start()
// finds no usable credentials.
void ProjectChatRun::fail(OpenAIProjectChatServiceError error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_call.cancel();
    if (m_done)
        m_done(std::unexpected(std::move(error)));
    emit finished();
}

// The completion handler is skipped on purpose, but finished() is still emitted so that the owner
// can drop the run.
void ProjectChatRun::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    m_call.cancel();
    emit finished();
}

// Chooses the route from the trimmed user ID and key, so a value of blanks counts as missing.
// Being eligible for the backend takes precedence over having a key. This can finish the run
// before it returns, so finished() must be connected beforehand.
void ProjectChatRun::start()
{
    m_userID = trimmedOrEmpty(m_request.authenticatedUserID);
    m_apiKey = trimmedOrEmpty(m_request.apiKey);
    const bool backendEligible = m_request.functionsBaseURL && !m_userID.isEmpty();
    const bool keyPresent = !m_apiKey.isEmpty();

    // The guard spares the character counts when nobody listens. Only lengths and true/false
    // values are logged here, not the texts or the key.
    if (logging()) {
        log(QStringLiteral("route profile=%1 backend=%2 directOpenAI=%3 previousResponseID=%4 "
                           "contextChars=%5 requestJSONChars=%6 preview=%7")
                .arg(promptProfileCaseName(m_request.promptProfile), truth(backendEligible),
                     truth(keyPresent), truth(present(m_request.previousResponseID)),
                     QString::number(chat_text::characterCount(m_request.contextSummary)),
                     QString::number(chat_text::characterCount(m_request.projectJSON)),
                     truth(present(m_request.previewImageDataURL))));
    }

    // A missing ID token ends the run even when the user has a key: with a functions URL, user
    // "u1", a blank token and a key, the result is authenticationRequired and not a direct
    // request.
    if (backendEligible) {
        // The functions verify the caller by its ID token; "auth" is only a claim.
        if (trimmedOrEmpty(m_request.idToken).isEmpty()) {
            fail(Error::of(AIServiceError::authenticationRequired));
            return;
        }
        const QString instructions =
            ProjectChatPrompts::instructions(m_request.promptProfile, knowledgeBase());
        // Must be filled before tryEndpoint(), since sendBackendRequest() passes no body of its
        // own and relies on this one.
        m_backendBody = QByteArray::fromStdString(
            projectChatBackendBody(m_request, m_userID, m_configuration.backendModel, instructions)
                .dump());
        tryEndpoint(0);
        return;
    }
    if (!keyPresent) {
        fail(Error::of(AIServiceError::missingAPIKey));
        return;
    }
    respondDirectly();
}

// Sends one POST and routes its events. A null `body` means "send m_backendBody"; any other value
// is serialized here. `onHead` must set m_mode and create the parser that mode needs, and `onDone`
// runs only for a transfer that ended without error and had a head.
void ProjectChatRun::startCall(const QUrl& url, const QByteArray& bearer,
                               const nlohmann::json& body,
                               std::function<void(const HttpResponseHead&)> onHead,
                               std::function<void(std::expected<void, HttpError>)> onDone)
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.emplace_back("Content-Type", "application/json");
    request.headers.emplace_back("Authorization", "Bearer " + bearer);
    request.body = body.is_null() ? m_backendBody : QByteArray::fromStdString(body.dump());
    request.idleTimeoutMs = 0;
    // The limit applies to each call, not to the run. With the default of 300,000 ms, three
    // endpoints followed by the direct route could take close to 20 minutes.
    request.totalTimeoutMs = m_configuration.requestTimeoutMs;

    // These fields are shared by successive attempts. Without the reset, the head or the collected
    // error body of a failed endpoint would be read as part of the next answer. The skip mode
    // holds until the new head has chosen another.
    m_head.reset();
    m_mode = BodyMode::skip;
    m_body.clear();
    m_streamParser.reset();
    m_compatibilityParser.reset();

    // The handlers may outlive the run when its transfer ends after it was cancelled.
    const QPointer<ProjectChatRun> self(this);
    HttpStreamHandlers handlers;
    handlers.head = [this, self, onHead = std::move(onHead)](const HttpResponseHead& head) {
        // `self` has to be tested first: it turns null when the run is destroyed, and reading
        // m_finished through `this` would then touch freed memory.
        if (!self || m_finished)
            return;
        m_head = head;
        onHead(head);
    };
    handlers.chunk = [this, self](const QByteArray& piece) {
        if (self)
            onChunk(piece);
    };
    handlers.done = [this, self, url,
                     onDone = std::move(onDone)](std::expected<void, HttpError> result) {
        if (!self || m_finished)
            return;
        if (!result) {
            // The hint in the error depends on where the request went: an address sharing the
            // functions URL's origin gets the functions hint, and others, such as the provider on
            // the direct route, get the internet hint.
            const bool functions =
                m_request.functionsBaseURL && isSameOrigin(url, *m_request.functionsBaseURL);
            fail(Error::transferFailed(unreachableServiceError(
                result.error(), QStringLiteral("Nimbra"), url,
                functions ? ServiceAddressHint::functions : ServiceAddressHint::internet)));
            return;
        }
        // The done handlers dereference m_head without testing it; this check is what allows them
        // to.
        if (!m_head) {
            fail(Error::of(AIServiceError::invalidResponse));
            return;
        }
        onDone(result);
    };
    // The handle is kept so that cancel() and fail() can abort whichever attempt is current.
    m_call = m_http.stream(request, std::move(handlers));
}

// Feeds a piece of the body to the reader chosen by the head handler. A parser error ends the run
// at once, without waiting for the rest of the transfer.
void ProjectChatRun::onChunk(const QByteArray& piece)
{
    if (m_finished)
        return;
    switch (m_mode) {
    case BodyMode::skip: return;
    case BodyMode::collect:
        // The size is tested before appending, so the buffer never exceeds the limit. A body of
        // exactly 33,554,432 bytes, the default, is accepted; one byte more fails the run.
        if (m_body.size() + piece.size() > m_configuration.maximumBodyBytes) {
            fail(Error::of(AIServiceError::invalidResponse));
            return;
        }
        m_body.append(piece);
        return;
    case BodyMode::stream:
        if (auto consumed = m_streamParser->consume(piece); !consumed)
            fail(consumed.error());
        return;
    case BodyMode::compatibilityStream:
        if (auto consumed = m_compatibilityParser->consume(piece); !consumed)
            fail(consumed.error());
        return;
    }
}

// Needs m_streamParser whenever the head is chunked, so it may be asked only after a response read
// in stream mode. Bodies that are not chunked are never reported as cut here.
bool ProjectChatRun::streamWasCut()
{
    if (!m_head || !m_head->isChunked() || m_streamParser->reachedEnd())
        return false;
    log(QStringLiteral("stream ended without its last event"));
    fail(Error::transferFailed(HttpError{HttpError::Kind::transport,
                                         QNetworkReply::RemoteHostClosedError,
                                         HttpError::incompleteBodyMessage()}));
    return true;
}

// Moves the backend route to the given endpoint. Three 404 answers in a row lead through indexes
// 0, 1 and 2 to index 3, which hands over to backendUnavailable().
void ProjectChatRun::tryEndpoint(int index)
{
    if (index >= endpointCount) {
        backendUnavailable();
        return;
    }
    const QString endpoint = QString::fromLatin1(projectChatEndpointCandidates[index]);
    log(QStringLiteral("backend POST /") + endpoint);
    if (endpoint == QLatin1String("generatePost"))
        sendGeneratePost(index);
    else
        sendBackendRequest(index);
}

// Runs when the endpoints are used up, not on every backend error: those passed to fail() end the
// run even if the user has a key.
void ProjectChatRun::backendUnavailable()
{
    if (!m_apiKey.isEmpty()) {
        respondDirectly();
        return;
    }
    fail(Error::of(AIServiceError::backendUnavailable));
}

void ProjectChatRun::sendBackendRequest(int index)
{
    const QString endpoint = QString::fromLatin1(projectChatEndpointCandidates[index]);
    // The default-constructed JSON value is null, which makes startCall() send m_backendBody. The
    // functions URL can be dereferenced because start() enters this route only when it is set.
    startCall(
        projectChatFunctionURL(*m_request.functionsBaseURL, endpoint),
        trimmedOrEmpty(m_request.idToken).toUtf8(), nlohmann::json(),
        [this, endpoint](const HttpResponseHead& head) {
            // Lower case and a substring search let a header such as "Text/Event-Stream;
            // charset=utf-8" match.
            const QString contentType = QString::fromLatin1(head.header("Content-Type")).toLower();
            if (logging()) {
                log(QStringLiteral("backend /%1 status=%2 contentType=%3")
                        .arg(endpoint, QString::number(head.status),
                             parser::diagnosticPreview(contentType, 120)));
            }
            // The status is judged before the content type, so an error sent as an event stream is
            // still collected and parsed as an error. The body of a 404 is dropped because only
            // the status matters for moving on.
            if (head.status == 404) {
                m_mode = BodyMode::skip;
            } else if (!head.isSuccess()) {
                m_mode = BodyMode::collect;
            } else if (contentType.contains(QLatin1String("text/event-stream"))) {
                log(QStringLiteral("backend /%1 streaming response").arg(endpoint));
                // The stream mode and its parser are set together, before the first piece arrives;
                // onChunk() uses the parser without a null test.
                m_mode = BodyMode::stream;
                m_streamParser = std::make_unique<ResponsesStreamParser>(
                    OpenAIProjectChatTransport::framboltAI, m_callbacks,
                    m_configuration.maximumLineBytes);
            } else {
                m_mode = BodyMode::collect;
            }
        },
        [this, index](std::expected<void, HttpError> result) { onBackendDone(index, result); });
}

// The result parameter is unnamed because startCall() has already dealt with failed transfers.
// What is left to decide is the HTTP status and the body.
void ProjectChatRun::onBackendDone(int index, std::expected<void, HttpError>)
{
    const QString endpoint = QString::fromLatin1(projectChatEndpointCandidates[index]);
    if (m_head->status == 404) {
        log(QStringLiteral("backend /%1 404, trying next endpoint").arg(endpoint));
        tryEndpoint(index + 1);
        return;
    }
    if (!m_head->isSuccess()) {
        if (logging()) {
            log(QStringLiteral("backend /%1 error body %2")
                    .arg(endpoint, parser::responseDataDiagnosticSummary(m_body)));
        }
        Error error = parser::parsedError(m_body, m_head->status);
        // Only errors this predicate accepts move on to the next endpoint. Any other error ends
        // the run here, without trying the direct route.
        if (shouldTryNextProjectChatEndpoint(error)) {
            log(QStringLiteral("backend /%1 retrying after recoverable model error").arg(endpoint));
            tryEndpoint(index + 1);
            return;
        }
        fail(std::move(error));
        return;
    }
    if (m_mode == BodyMode::stream) {
        auto reply = m_streamParser->finish();
        // The cut is checked before the parser's result is looked at, so an interrupted stream is
        // reported as a transport failure whether finish() gave a reply or an error.
        if (streamWasCut())
            return;
        if (!reply) {
            fail(reply.error());
            return;
        }
        reply->transport = OpenAIProjectChatTransport::framboltAI;
        if (logging()) {
            log(QStringLiteral("backend /%1 stream complete %2")
                    .arg(endpoint, parser::replyDiagnosticSummary(*reply, false)));
        }
        succeed(std::move(*reply));
        return;
    }
    readBufferedAnswer(endpoint);
}

// Reads a complete answer by falling back in steps: structured fields first, then the envelope's
// output text, then the body itself as text. Only a body that yields none of these, being blank or
// not UTF-8, is an invalid response.
void ProjectChatRun::readBufferedAnswer(const QString& endpoint)
{
    if (logging()) {
        log(QStringLiteral("backend /%1 buffered response %2")
                .arg(endpoint, parser::responseDataDiagnosticSummary(m_body)));
    }
    const auto parsed = parseJsonLimited(m_body.constData(), m_body.size());
    // Unparsable JSON and JSON of another shape both end up as no envelope and share the raw-text
    // path below.
    const auto envelope =
        parsed ? OpenAIProjectChatResponseEnvelope::decode(*parsed) : std::nullopt;
    if (!envelope) {
        const auto text = trimmedUtf8(m_body);
        if (!text) {
            log(QStringLiteral("backend /%1 decode failed").arg(endpoint));
            fail(Error::of(AIServiceError::invalidResponse));
            return;
        }
        // With no envelope there is no response ID or token count to pass on. A plain body such as
        // "  Done.\n" reaches the parser as "Done.".
        auto reply = parser::parseReply(*text, std::nullopt, std::nullopt);
        reply.transport = OpenAIProjectChatTransport::framboltAI;
        if (logging()) {
            log(QStringLiteral("backend /%1 raw-text fallback %2")
                    .arg(endpoint, parser::replyDiagnosticSummary(reply, false)));
        }
        succeed(std::move(reply));
        return;
    }
    // Structured fields win over output text: when both are there, the text is not parsed.
    if (auto reply = envelope->structuredReply()) {
        reply->transport = OpenAIProjectChatTransport::framboltAI;
        if (logging()) {
            log(QStringLiteral("backend /%1 structured reply %2")
                    .arg(endpoint, parser::replyDiagnosticSummary(*reply, true)));
        }
        succeed(std::move(*reply));
        return;
    }
    const QString output = envelope->resolvedOutputText();
    if (!output.isEmpty()) {
        if (logging()) {
            // The model's text is cut to a preview of at most 4000 for the log; the parser below
            // gets all of it.
            log(QStringLiteral("backend /%1 raw model output %2")
                    .arg(endpoint, parser::diagnosticPreview(output, 4000)));
        }
        auto reply = parser::parseReply(output, envelope->resolvedResponseID(),
                                        envelope->resolvedTotalTokens());
        reply.transport = OpenAIProjectChatTransport::framboltAI;
        if (logging()) {
            log(QStringLiteral("backend /%1 parsed reply %2")
                    .arg(endpoint, parser::replyDiagnosticSummary(reply, true)));
        }
        succeed(std::move(reply));
        return;
    }
    const auto text = trimmedUtf8(m_body);
    if (!text) {
        log(QStringLiteral("backend /%1 invalid: decoded envelope had no output text or "
                           "structured fields")
                .arg(endpoint));
        fail(Error::of(AIServiceError::invalidResponse));
        return;
    }
    // The envelope had no usable text but may still carry an ID and a token count, so these are
    // kept while the whole body serves as the reply text.
    auto reply =
        parser::parseReply(*text, envelope->resolvedResponseID(), envelope->resolvedTotalTokens());
    reply.transport = OpenAIProjectChatTransport::framboltAI;
    if (logging()) {
        log(QStringLiteral("backend /%1 empty envelope text, raw fallback %2")
                .arg(endpoint, parser::replyDiagnosticSummary(reply, false)));
    }
    succeed(std::move(reply));
}

// The compatibility function takes a single prompt, so the instructions, message, context, project
// and preview are folded into one text. The resulting body is not null, so startCall() sends it in
// place of m_backendBody.
void ProjectChatRun::sendGeneratePost(int index)
{
    const QString endpoint = QString::fromLatin1(projectChatEndpointCandidates[index]);
    const QString prompt = ProjectChatPrompts::compatibilityBackendPrompt(
        m_request.promptProfile, knowledgeBase(), m_request.userMessage, m_request.contextSummary,
        m_request.projectJSON, m_request.previewImageDataURL);
    startCall(
        projectChatFunctionURL(*m_request.functionsBaseURL, endpoint),
        trimmedOrEmpty(m_request.idToken).toUtf8(), projectChatGeneratePostBody(m_userID, prompt),
        [this, endpoint](const HttpResponseHead& head) {
            if (logging()) {
                log(QStringLiteral("backend /%1 compatibility status=%2")
                        .arg(endpoint, QString::number(head.status)));
            }
            if (head.status == 404) {
                m_mode = BodyMode::skip;
            } else if (!head.isSuccess()) {
                m_mode = BodyMode::collect;
            } else {
                // The content type is not consulted here: every successful answer goes to the
                // stream parser.
                m_mode = BodyMode::compatibilityStream;
                m_compatibilityParser = std::make_unique<GeneratePostStreamParser>(
                    endpoint, m_callbacks, m_configuration.maximumLineBytes);
            }
        },
        [this, index](std::expected<void, HttpError> result) {
            onGeneratePostDone(index, result);
        });
}

// A 404 moves to the next index, but unlike onBackendDone() there is no retry on model errors: any
// other failed status ends the run.
void ProjectChatRun::onGeneratePostDone(int index, std::expected<void, HttpError>)
{
    const QString endpoint = QString::fromLatin1(projectChatEndpointCandidates[index]);
    if (m_head->status == 404) {
        log(QStringLiteral("backend /%1 unavailable").arg(endpoint));
        tryEndpoint(index + 1);
        return;
    }
    if (!m_head->isSuccess()) {
        if (logging()) {
            log(QStringLiteral("backend /%1 compatibility error body %2")
                    .arg(endpoint, parser::responseDataDiagnosticSummary(m_body)));
        }
        fail(parser::parsedError(m_body, m_head->status));
        return;
    }
    auto reply = m_compatibilityParser->finish();
    if (!reply) {
        fail(reply.error());
        return;
    }
    reply->transport = OpenAIProjectChatTransport::framboltAI;
    log(QStringLiteral("backend /%1 compatibility success").arg(endpoint));
    succeed(std::move(*reply));
}

// Reached from start() without an eligible backend, or from backendUnavailable() after it. Both
// have checked that m_apiKey is not empty. The key goes into the authorization header and not into
// the body or the log line.
void ProjectChatRun::respondDirectly()
{
    if (logging()) {
        log(QStringLiteral("direct OpenAI request model=%1 stream=true profile=%2 contextChars=%3 "
                           "requestJSONChars=%4 preview=%5")
                .arg(m_configuration.directModel, promptProfileCaseName(m_request.promptProfile),
                     QString::number(chat_text::characterCount(m_request.contextSummary)),
                     QString::number(chat_text::characterCount(m_request.projectJSON)),
                     truth(present(m_request.previewImageDataURL))));
    }
    const QString instructions =
        ProjectChatPrompts::instructions(m_request.promptProfile, knowledgeBase());
    startCall(
        projectChatResponsesURL(m_configuration.providerBaseURL), m_apiKey.toUtf8(),
        projectChatDirectBody(m_request, m_configuration.directModel, instructions),
        [this](const HttpResponseHead& head) {
            log(QStringLiteral("direct OpenAI status=") + QString::number(head.status));
            // A 404 has no special meaning on this route, since no endpoint follows it; its body
            // is collected like that of any other error.
            if (head.isSuccess()) {
                m_mode = BodyMode::stream;
                m_streamParser = std::make_unique<ResponsesStreamParser>(
                    OpenAIProjectChatTransport::directOpenAI, m_callbacks,
                    m_configuration.maximumLineBytes);
            } else {
                m_mode = BodyMode::collect;
            }
        },
        [this](std::expected<void, HttpError> result) { onDirectDone(result); });
}

// The last step of the direct route: every path ends the run, with no further attempt.
void ProjectChatRun::onDirectDone(std::expected<void, HttpError>)
{
    if (!m_head->isSuccess()) {
        if (logging()) {
            log(QStringLiteral("direct OpenAI error body ") +
                parser::responseDataDiagnosticSummary(m_body));
        }
        const auto parsed = parseJsonLimited(m_body.constData(), m_body.size());
        // The provider's own message is passed on when the body has its error form; otherwise the
        // caller gets the general invalidResponse.
        if (parsed) {
            if (auto envelope = OpenAIProjectChatErrorEnvelope::decode(*parsed)) {
                fail(Error::requestFailed(envelope->message));
                return;
            }
        }
        fail(Error::of(AIServiceError::invalidResponse));
        return;
    }
    auto reply = m_streamParser->finish();
    // As on the backend route, a cut stream takes precedence over whatever finish() returned.
    if (streamWasCut())
        return;
    if (!reply) {
        fail(reply.error());
        return;
    }
    reply->transport = OpenAIProjectChatTransport::directOpenAI;
    succeed(std::move(*reply));
}

} // namespace frambolt
