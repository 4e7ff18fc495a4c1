/*
 * Defines the one logging category that the project module's messages use.
 */
#include "project/project_log.h"

namespace frambolt {

Q_LOGGING_CATEGORY(lcProject, "frambolt.project")

} // namespace frambolt
