#pragma once

// The logging categories of the render module: "frambolt.render", and "frambolt.render.html" for
// HTML snapshots. Messages never carry a secret, a token or a request URL with a key.

#include <QLoggingCategory>

namespace frambolt {

Q_DECLARE_LOGGING_CATEGORY(lcRender)
Q_DECLARE_LOGGING_CATEGORY(lcRenderHTML) // HTML annotation snapshots

} // namespace frambolt
