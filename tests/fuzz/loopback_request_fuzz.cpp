// What a local process can send to the Google sign-in listener: the bytes of one request.
// The head is parsed, judged against a fixed path and state, and an accepted callback's
// arguments and tokens are read, as the listener and the sign-in do. The checks are what
// the listener relies on: only a well-formed GET on the path with the right state is
// accepted.

#include "fuzz_check.h"

#include "cloud/google_loopback_listener.h"
#include "cloud/google_oauth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString path = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString state = QStringLiteral("expected-state");

    const ParsedLoopbackRequest parsed = parseLoopbackRequest(bytes);
    if (parsed.status != ParsedLoopbackRequest::Status::complete) {
        // The raw bytes as callback arguments must not break the readers either.
        const QString text = QString::fromUtf8(bytes);
        parseOAuthArguments(text);
        (void)extractGoogleCallbackPayload(text);
        return 0;
    }
    const LoopbackHttpRequest& request = parsed.request;
    fuzz::check(!request.method.isEmpty() && request.target.startsWith('/'),
                "a complete request has a method and an origin-form target");

    for (const std::optional<QString>& expected :
         {std::optional(state), std::optional<QString>()}) {
        const LoopbackVerdict verdict = judgeLoopbackRequest(request, path, expected);
        if (verdict == LoopbackVerdict::reject)
            continue;
        fuzz::check(request.method == "GET", "only a GET is answered");
        fuzz::check(request.target == "/" + path.toLatin1() ||
                        request.target.startsWith("/" + path.toLatin1() + "?"),
                    "only the secret path is answered");
        if (verdict != LoopbackVerdict::accept)
            continue;
        const QString callback =
            QStringLiteral("http://127.0.0.1:1") + QString::fromLatin1(request.target);
        const OAuthArguments arguments = callbackArguments(callback);
        if (expected) {
            auto found = arguments.find(QStringLiteral("state"));
            fuzz::check(found != arguments.end() && found->second == *expected,
                        "an accepted callback carries the expected state");
        }
        auto payload = extractGoogleCallbackPayload(callback);
        if (payload) {
            auto credential = googleCredential(*payload);
            fuzz::check(!credential || !credential->idToken.isEmpty(),
                        "a credential has an ID token");
        } else {
            fuzz::check(payload.error().is(AuthServiceError::googleBrowserFlowFailed),
                        "a callback fails only with its own error");
        }
    }
    return 0;
}
