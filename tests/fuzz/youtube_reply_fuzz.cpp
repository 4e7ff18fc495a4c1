// The YouTube upload API's answers. The first byte picks the HTTP status and which reading
// runs (session, finished upload, error body, resume range); the rest is the body, or the
// "Location" and "Range" header values.

#include "fuzz_check.h"

#include "cloud/publish/youtube_publish_service.h"

namespace {

constexpr int statuses[] = {200, 201, 308, 400, 401, 404, 410, 503};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    if (size == 0)
        return 0;
    HttpResponse response;
    response.status = statuses[data[0] & 7];
    const QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
    switch ((data[0] >> 3) & 3) {
    case 0: {
        response.headers.emplace_back("Location", rest);
        response.body = rest;
        const auto url = decodeYouTubeSessionReply(response);
        fuzz::check(!url || (response.isSuccess() && !url->host().isEmpty()),
                    "an upload address comes from a 2xx answer and has a host");
        fuzz::check(url || !url.error().description().isEmpty(), "a failure says why");
        break;
    }
    case 1: {
        response.body = rest;
        const auto id = decodeYouTubeInsertReply(response);
        fuzz::check(!id || (!id->isEmpty() && *id == id->trimmed()), "an ID is trimmed");
        if (id)
            fuzz::check(youTubeWatchURL(*id).isValid(), "every ID forms a watch address");
        break;
    }
    case 2: {
        const auto error = googleAPIError(rest);
        fuzz::check(!error || !error->description().isEmpty(), "an error says why");
        break;
    }
    default: {
        const auto offset = resumeOffsetFromRange(rest);
        fuzz::check(!offset || *offset >= 0, "no negative offset");
        break;
    }
    }
    return 0;
}
