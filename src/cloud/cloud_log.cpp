/*
 * Defines the logging category that filter rules address as frambolt.cloud.
 */
#include "cloud/cloud_log.h"

namespace frambolt {

Q_LOGGING_CATEGORY(lcCloud, "frambolt.cloud")

} // namespace frambolt
