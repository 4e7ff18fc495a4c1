#pragma once

// The words for a call that never reached its service: the connection was refused, the host
// was not found or the network could not be used (not a time-out, and not an answer cut
// short). Qt's own text alone ("Connection refused") says neither which service nor what to
// check. Pure; any thread.

#include "cloud/http_client.h"

#include <QString>
#include <QUrl>

namespace frambolt {

// What to check when a service cannot be reached.
enum class ServiceAddressHint {
    // The cloud project's backend functions: their configured address.
    functions,
    // A provider's own API on the internet.
    internet,
};

// Whether `error` is a call that never reached its service.
bool isUnreachableServiceError(const HttpError& error);

// `error` with a message that names `service`, the scheme, host and port of `url`, Qt's
// text, and what to check: "Frambolt AI transcription could not reach the Frambolt AI
// functions at http://127.0.0.1:5001 (Connection refused). Check …". Other errors are
// returned unchanged.
HttpError unreachableServiceError(const HttpError& error, const QString& service, const QUrl& url,
                                  ServiceAddressHint hint);

} // namespace frambolt
