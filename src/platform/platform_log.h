#pragma once

// The logging category of the platform module, "frambolt.platform". Messages never carry a secret,
// a token or a request URL with a key.

#include <QLoggingCategory>

namespace frambolt {

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

} // namespace frambolt
