/*
 * Defines the two logging categories that the render module's header declares.
 */
#include "render/render_log.h"

namespace frambolt {

Q_LOGGING_CATEGORY(lcRender, "frambolt.render")
Q_LOGGING_CATEGORY(lcRenderHTML, "frambolt.render.html")

} // namespace frambolt
