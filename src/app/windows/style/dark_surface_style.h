#pragma once

// The dark surface of the application's own windows (the main window, its alerts): background,
// text and buttons, as a style sheet for the widget `surfaceSelector` names and its children.

#include <QString>

namespace frambolt {

QString darkSurfaceStyleSheet(const QString& surfaceSelector);

} // namespace frambolt
