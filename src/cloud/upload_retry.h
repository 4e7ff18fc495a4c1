#pragma once

// When and how often an interrupted resumable upload is tried again: after a transport
// failure, a time-out or a 5xx answer, the client waits, asks the server how much it holds
// and goes on from there. Pure values and functions; any thread.

#include "cloud/http_client.h"

#include <vector>

namespace frambolt {

struct UploadRetryPolicy {
    // The wait before each further try, in milliseconds; its length is the number of tries
    // after the first. Doubling from one second, five tries.
    std::vector<int> delaysMs{1000, 2000, 4000, 8000, 16000};

    bool operator==(const UploadRetryPolicy&) const = default;
};

// Whether an upload request's outcome leaves the session worth resuming: a transport failure
// or time-out (not a cancellation or a file error), or a 5xx status.
inline bool isResumableUploadFailure(const HttpResult& result)
{
    if (!result)
        return result.error().kind == HttpError::Kind::transport ||
               result.error().kind == HttpError::Kind::timedOut;
    return result->status >= 500 && result->status <= 599;
}

} // namespace frambolt
