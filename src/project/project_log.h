#pragma once

// The logging category of the project module, "frambolt.project". Messages never carry a secret,
// a token or a request URL with a key.

#include <QLoggingCategory>

namespace frambolt {

Q_DECLARE_LOGGING_CATEGORY(lcProject)

} // namespace frambolt
