// The storage's answers to a resumable upload. The first byte picks the HTTP status, the
// session state header ("active", "final", none, other) and whether the answer is read as
// a session start; the next eight bytes are the "X-Goog-Upload-Size-Received" value; the
// rest is the body.

#include "fuzz_check.h"

#include "cloud/storage_client.h"

namespace {

constexpr int statuses[] = {200, 200, 201, 308, 400, 403, 404, 503};
const char* const states[] = {"active", "final", "", "Final "};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    if (size < 9)
        return 0;
    HttpResponse response;
    response.status = statuses[data[0] & 7];
    const char* state = states[(data[0] >> 3) & 3];
    if (*state)
        response.headers.emplace_back("X-Goog-Upload-Status", state);
    response.headers.emplace_back("X-Goog-Upload-Size-Received", fuzz::bytesOf(data + 1, 8));
    response.headers.emplace_back("X-Goog-Upload-URL", fuzz::bytesOf(data + 1, 8));
    response.body = fuzz::bytesOf(data + 9, size - 9);
    if (data[0] & 32) {
        const auto url = decodeStorageUploadStartReply(response);
        fuzz::check(!url || (url->isValid() && !url->host().isEmpty()),
                    "an upload address has a host");
        fuzz::check(url || !url.error().message.isEmpty(), "a failure says why");
        return 0;
    }
    const auto status = decodeStorageUploadStatusReply(response);
    fuzz::check(!status || response.isSuccess(), "only a 2xx answer has a session state");
    fuzz::check(!status || status->bytesReceived >= 0, "no negative byte count");
    fuzz::check(!status || !status->object || !status->object->name.isEmpty(),
                "a stored object has a name");
    fuzz::check(status || !status.error().message.isEmpty(), "a failure says why");
    return 0;
}
