// Replies of the publish copy and cover functions and of Gemini's generateContent. The first
// byte picks the decoder (bits 3-4) and the HTTP status (bits 0-2); the rest is the body. The
// checks are what the callers rely on.

#include "fuzz_check.h"

#include "cloud/ai/gemini_image_client.h"
#include "cloud/ai/gemini_publish_client.h"
#include "cloud/ai/publish_cover_client.h"
#include "cloud/ai/publish_metadata_client.h"

namespace {

// Eight entries, so a three-bit index is in range. 200 is listed twice to give successful replies
// a larger share of the inputs.
constexpr int statuses[] = {200, 200, 204, 400, 404, 429, 500, 502};

// A title of nothing but whitespace does not count, and the description must open with its heading
// on a line of its own.
bool usable(const frambolt::GeminiPublishPackage& package)
{
    return !package.youtubeTitle.trimmed().isEmpty() &&
           package.youtubeDescription.startsWith(QLatin1String("Short Description\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    // Without a first byte there is nothing to choose by, and size - 1 below would wrap to a huge
    // length.
    if (size == 0)
        return 0;
    HttpResponse response;
    response.status = statuses[data[0] & 7];
    response.body = fuzz::bytesOf(data + 1, size - 1);
    const HttpResult result = response;
    // For example, 0x0B takes case 1 with status index 3, which is 400. Bits 5 to 7 have no
    // effect.
    switch ((data[0] >> 3) & 3) {
    case 0: {
        // The reply has three states: an error, a success holding nothing (the function is
        // absent), or a package. That is why the checks test reply before *reply.
        const auto reply = PublishMetadataBackend::decodeReply(result);
        fuzz::check(reply || !reply.error().message.isEmpty(), "a failure says why");
        fuzz::check(!reply || *reply || response.status == 404, "only 404 means no function");
        fuzz::check(!reply || !*reply || (response.isSuccess() && usable((*reply)->package)),
                    "a package comes only from a success, titled and in house format");
        break;
    }
    case 1: {
        // The same three states as for the metadata.
        const auto reply = PublishCoverBackend::decodeReply(result);
        fuzz::check(reply || !reply.error().message.isEmpty(), "a failure says why");
        fuzz::check(!reply || *reply || response.status == 404, "only 404 means no function");
        fuzz::check(!reply || !*reply ||
                        (response.isSuccess() && !(*reply)->bytes.isEmpty() &&
                         QStringList({"jpg", "webp", "png"}).contains((*reply)->extension)),
                    "a cover comes only from a success, with bytes and a known extension");
        break;
    }
    case 2: {
        // Only two states here: an error or a package, with no "absent" in between.
        const auto package = GeminiPublishCopy::decodeReply(result);
        fuzz::check(package || !package.error().message.isEmpty(), "a failure says why");
        fuzz::check(!package || usable(*package), "a package is titled and in house format");
        break;
    }
    // The mask leaves 0 to 3, so this is exactly case 3.
    default: {
        const auto image = GeminiImage::decodeReply(result);
        fuzz::check(image || !image.error().message.isEmpty(), "a failure says why");
        fuzz::check(!image || !image->isEmpty(), "an image has bytes");
        break;
    }
    }
    return 0;
}
