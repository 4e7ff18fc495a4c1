#pragma once

// How an AI client call fails: a fixed case of the service (its sentence), a message the
// server sent (its domain and the HTTP status), or a transport, decoding or file error
// passed on. Pure value; any thread.

#include "cloud/http_client.h"

#include <QString>

#include <expected>
#include <functional>

namespace frambolt {

struct AIServiceFailure {
    enum class Kind { service, server, timedOut, transport, cancelled, decoding, file };

    Kind kind = Kind::service;
    // The service's error name for fixed cases ("OpenAICaptionServiceError"), the server
    // error domain ("FramboltOpenAICaptionGeneration"), "HttpError", "JSONDecoding" or "File".
    QString domain;
    int code = 0; // the case number, the HTTP status, or the transport code
    QString message;

    QString description() const { return message; }
    bool operator==(const AIServiceFailure&) const = default;

    static AIServiceFailure transport(const HttpError& error);
    static AIServiceFailure decoding(const QString& detail);
    static AIServiceFailure file(const QString& message);
};

template <class T>
using AIResult = std::expected<T, AIServiceFailure>;
template <class T>
using AICallback = std::function<void(AIResult<T>)>;

// Said by every backend call when no functions base is configured (the local default mode,
// where the cloud project is a demo one); nothing is sent.
inline constexpr const char* framboltAINeedsCloudProjectMessage =
    "Frambolt AI needs a configured cloud project. This copy of Frambolt uses local accounts "
    "only, so nothing was sent.";

} // namespace frambolt
