/*
 * Holds the one definition behind the lcPlatform declaration in the header.
 */
#include "platform/platform_log.h"

namespace frambolt {

Q_LOGGING_CATEGORY(lcPlatform, "frambolt.platform")

} // namespace frambolt
