#pragma once

// The logging category of the capture module, "frambolt.capture". Messages never carry a secret,
// a token or a request URL with a key.

#include <QLoggingCategory>

namespace frambolt {

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

} // namespace frambolt
