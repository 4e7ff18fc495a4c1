// The identity service's replies. The first byte picks the reply (sign-in or refresh) and
// its HTTP status; the rest is the body. Replies have no encoder, so the check is what the
// callers rely on: a success carries its tokens.

#include "fuzz_check.h"

#include "cloud/identity_client.h"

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
        const auto tokens = decodeRefreshedTokensReply(result);
        fuzz::check(!tokens || (response.isSuccess() && !tokens->idToken.isEmpty() &&
                                tokens->expiresInSeconds > 0),
                    "a refresh succeeds only with an ID token");
        fuzz::check(tokens || !tokens.error().message.isEmpty(), "a failure says why");
    } else {
        const auto tokens = decodeIdentityTokensReply(result);
        fuzz::check(!tokens || (response.isSuccess() && !tokens->uid.isEmpty() &&
                                !tokens->idToken.isEmpty() && !tokens->refreshToken.isEmpty() &&
                                tokens->expiresInSeconds > 0),
                    "a sign-in succeeds only with a user and both tokens");
        fuzz::check(tokens || !tokens.error().message.isEmpty(), "a failure says why");
    }
    return 0;
}
