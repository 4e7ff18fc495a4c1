#pragma once

// The logging category of the app module, "frambolt.app". Messages never carry a secret,
// a token or a request URL with a key.

#include <QLoggingCategory>

namespace frambolt {

Q_DECLARE_LOGGING_CATEGORY(lcApp)

} // namespace frambolt
