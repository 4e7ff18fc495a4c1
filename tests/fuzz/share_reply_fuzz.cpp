// The share function's answers. The first byte picks the HTTP status; the rest is the body.
// A success carries a share with an ID and a link; every failure has a sentence to show.

#include "fuzz_check.h"

#include "cloud/share/share_reply.h"

namespace {

constexpr int statuses[] = {200, 201, 299, 300, 403, 404, 500, 503};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    if (size == 0)
        return 0;
    HttpResponse response;
    response.status = statuses[data[0] & 7];
    response.body = fuzz::bytesOf(data + 1, size - 1);
    const auto share = decodeCreateShareReply(response);
    fuzz::check(!share || response.isSuccess(), "only a 2xx answer makes a share");
    fuzz::check(!share || (share->publicURL.isValid() && share->expiresAt.isValid()),
                "a share has a link and an expiry");
    fuzz::check(share || !share.error().description().isEmpty(), "a failure says why");
    fuzz::check(share || response.isSuccess() ||
                    share.error().code == FramboltShareServiceError::Code::server,
                "a refused share is the server's error");
    return 0;
}
