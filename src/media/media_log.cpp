/*
 * Defines the two categories that files including the header log to.
 */
#include "media/media_log.h"

namespace frambolt {

Q_LOGGING_CATEGORY(lcMedia, "frambolt.media")
Q_LOGGING_CATEGORY(lcMediaPreview, "frambolt.media.preview")

} // namespace frambolt
