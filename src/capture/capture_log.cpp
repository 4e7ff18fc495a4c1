/*
 * Defines the logging category that the header declares, once for the program.
 */
#include "capture/capture_log.h"

namespace frambolt {

Q_LOGGING_CATEGORY(lcCapture, "frambolt.capture")

} // namespace frambolt
