// The replies of Google sign-in's two HTTP requests: the identity service's createAuthUri
// and Google's token endpoint. The first byte picks the request and the HTTP status; the
// rest is the body. The checks are what the sign-in relies on: a success carries what the
// next step needs, a failure says why.

#include "fuzz_check.h"

#include "cloud/google_oauth.h"

namespace {

constexpr int statuses[] = {200, 200, 400, 401, 403, 404, 500, 503};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    if (size == 0)
        return 0;
    HttpResponse response;
    response.status = statuses[data[0] & 7];
    response.body = fuzz::bytesOf(data + 1, size - 1);
    const HttpResult result = response;
    if (data[0] & 8) {
        const auto tokens = decodeGoogleTokenReply(result);
        fuzz::check(!tokens || response.isSuccess(), "only a success yields tokens");
        fuzz::check(tokens || !tokens.error().message.isEmpty(), "a failure says why");
        if (tokens) {
            auto credential = googleCredential(*tokens);
            fuzz::check(!credential || !credential->idToken.isEmpty(),
                        "a credential has an ID token");
        }
    } else {
        const auto reply = decodeCreateAuthUriReply(result);
        fuzz::check(!reply || response.isSuccess(), "only a success yields an authorization URL");
        fuzz::check(reply || !reply.error().message.isEmpty(), "a failure says why");
        if (reply) {
            const auto prompted = withAccountChooserPrompt(QUrl(reply->authUri, QUrl::StrictMode));
            fuzz::check(!prompted || (prompted->scheme() == QLatin1String("https") ||
                                      prompted->scheme() == QLatin1String("http")),
                        "only a web address is opened");
        }
    }
    return 0;
}
