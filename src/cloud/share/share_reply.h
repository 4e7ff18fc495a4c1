#pragma once

// The record a share returns and the reading of the backend's answer to
// "framboltCreateShare": a 2xx body with "shareId", "publicURL", "maxViews", "expiresAt"
// (milliseconds since 1970) and "fileSize", all required; any other status with an
// {"error", "details"} body or none. Pure functions; any thread.

#include "cloud/http_client.h"
#include "project/share/share_video.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>

namespace frambolt {

struct FramboltShareResult {
    QString shareID;
    QUrl publicURL;
    std::int64_t maxViews = 0;
    QDateTime expiresAt; // UTC
    std::int64_t fileSizeBytes = 0;
    QString storagePath;

    bool operator==(const FramboltShareResult&) const = default;
};

// The answer read; `storagePath` is filled in by the caller. A transport failure and a 2xx
// body that does not read pass on as `passedOn` with their own message.
std::expected<FramboltShareResult, FramboltShareServiceError>
decodeCreateShareReply(const HttpResult& result);

} // namespace frambolt
