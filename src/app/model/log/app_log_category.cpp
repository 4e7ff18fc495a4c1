/*
 * Defines the logging category that the header declares for other code.
 */
#include "app/model/log/app_log_category.h"

namespace frambolt {

Q_LOGGING_CATEGORY(lcApp, "frambolt.app")

} // namespace frambolt
