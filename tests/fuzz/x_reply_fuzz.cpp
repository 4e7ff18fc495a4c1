// The X API's answers to a post. The first byte picks the HTTP status; the rest is the body.

#include "fuzz_check.h"

#include "cloud/publish/x_publish_service.h"

namespace {

constexpr int statuses[] = {200, 201, 400, 401, 403, 429, 500, 503};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    if (size == 0)
        return 0;
    HttpResponse response;
    response.status = statuses[data[0] & 7];
    response.body = fuzz::bytesOf(data + 1, size - 1);
    const auto post = decodeXCreatePostReply(response);
    fuzz::check(!post || response.isSuccess(), "only a 2xx answer makes a post");
    fuzz::check(!post || (post->postURL.isValid() && post->postURL.host() == "x.com" &&
                          post->postURL.path() == "/i/web/status/" + post->postID),
                "a post's address is its status page on the web host");
    fuzz::check(post || !post.error().description().isEmpty(), "a failure says why");
    return 0;
}
