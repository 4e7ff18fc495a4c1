#pragma once

// The one client every AI feature sends through. It owns what the features share: the
// caller's ID token (asked of the AI access port when the caller has none), the request to a
// backend function (its body, bearer token and time-outs) or a request a feature built for a
// provider's own API, the wait cap of the tests, the reply handed to the feature's decoder on
// the thread the feature asks for, the failure log line and answers that never arrive after
// the client is gone. A feature keeps only its request body, its decoder and its error table.
//
// Thread contract: main thread only (it sends on the caller's HttpClient); decoders marked
// for a worker run on the global thread pool; every callback runs on the main thread.

#include "cloud/ai/ai_access.h"
#include "cloud/ai/ai_backend_request.h"
#include "cloud/ai/unreachable_service.h"
#include "cloud/ai/worker_task.h"
#include "cloud/http_client.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

namespace frambolt {

// Where a reply is decoded: on the main thread (small JSON), or on a worker (large payloads,
// files written).
enum class AIReplyThread { main, worker };

template <class T>
using AIReplyDecoder = std::function<AIResult<T>(const HttpResult&)>;

// One call of a backend function: POST <caller's base>/<function>.
struct AIFunctionCall {
    QString function; // "transcribeAudio"
    nlohmann::json body;
    double timeoutSeconds = 60; // without any bytes moving
    double totalSeconds = 0;    // for the whole call; 0: none
};

class AIBackendClient : public QObject {
public:
    // `access` gives the signed-in user's ID token; unset: callers bring their own.
    explicit AIBackendClient(HttpClient& http, AIAccess access = {}, QObject* parent = nullptr);

    // Hands `caller` on with the signed-in user's ID token when it has a cloud project and a
    // user but no token and the access port can give one; as it is otherwise (a caller
    // without a token is then not signed in). Nothing runs once this client is gone.
    void authorize(FramboltAIBackendCaller caller,
                   std::function<void(FramboltAIBackendCaller)> then);

    // Sends `call` with the caller's bearer token, decodes the reply with `decode` on
    // `thread` and hands the result over. `what` names the call in the log ("Frambolt AI
    // transcription"); the body's size goes there, never its content.
    template <class T>
    void callFunction(const FramboltAIBackendCaller& caller, const AIFunctionCall& call,
                      const QString& what, AIReplyThread thread, AIReplyDecoder<T> decode,
                      AICallback<T> done)
    {
        HttpRequest request =
            functionsRequest(caller.functionsBaseURL.value_or(QUrl()), call.function, call.body,
                             caller.idToken, call.timeoutSeconds, call.totalSeconds);
        sendTo<T>(std::move(request), what, ServiceAddressHint::functions, thread,
                  std::move(decode), std::move(done));
    }

    // Sends a request a feature built (a provider's own API with the user's key in a header)
    // and decodes its reply as callFunction does.
    template <class T>
    void send(HttpRequest request, const QString& what, AIReplyThread thread,
              AIReplyDecoder<T> decode, AICallback<T> done)
    {
        sendTo<T>(std::move(request), what, ServiceAddressHint::internet, thread, std::move(decode),
                  std::move(done));
    }

    // Answers `failure` on the next event-loop turn: a check before anything is sent.
    template <class T>
    void failSoon(AIServiceFailure failure, AICallback<T> done)
    {
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done), failure = std::move(failure)] {
                done(std::unexpected(failure));
            },
            Qt::QueuedConnection);
    }

    // Runs `work` (reading or encoding a file) on a worker and hands its result over on the
    // main thread, not after this client is gone.
    template <class T>
    void prepare(std::function<T()> work, std::function<void(T)> then)
    {
        runOnWorker<T>(this, std::move(work), std::move(then));
    }

    // Caps the real waiting time (milliseconds) while failures still name the nominal
    // time-out, so that tests can reach the time-out path; 0 removes the cap.
    void setWaitCapForTesting(int milliseconds) { m_waitCapMs = milliseconds; }

private:
    // Sends as send() says; a call that does not reach its service fails with words that name
    // the service (`what`), its address and what `hint` says to check.
    template <class T>
    void sendTo(HttpRequest request, const QString& what, ServiceAddressHint hint,
                AIReplyThread thread, AIReplyDecoder<T> decode, AICallback<T> done)
    {
        AICallback<T> logged = [what, done = std::move(done)](AIResult<T> result) {
            if (!result)
                logFailure(what, result.error());
            done(std::move(result));
        };
        QPointer<AIBackendClient> self(this);
        sendRequest(std::move(request), what, hint,
                    [self, thread, decode = std::move(decode),
                     logged = std::move(logged)](HttpResult result) mutable {
                        if (!self)
                            return;
                        if (thread == AIReplyThread::main) {
                            logged(decode(result));
                            return;
                        }
                        runOnWorker<AIResult<T>>(
                            self.data(),
                            [decode = std::move(decode), result = std::move(result)] {
                                return decode(result);
                            },
                            std::move(logged));
                    });
    }

    void sendRequest(HttpRequest request, const QString& what, ServiceAddressHint hint,
                     std::function<void(HttpResult)> then);
    static void logFailure(const QString& what, const AIServiceFailure& failure);

    HttpClient& m_http;
    AIAccess m_access;
    int m_waitCapMs = 0;
};

} // namespace frambolt
