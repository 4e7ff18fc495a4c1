/*
 * Defines the lcApp logging category, which tags messages with frambolt.app.
 */
#include "app/app_log.h"

namespace frambolt {

Q_LOGGING_CATEGORY(lcApp, "frambolt.app")

} // namespace frambolt
