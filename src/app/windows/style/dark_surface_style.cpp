/*
 * Builds one style sheet by putting the caller's selector in front of a fixed set of rules.
 */
#include "app/windows/style/dark_surface_style.h"

namespace frambolt {

// The selector is inserted unchanged and governs only the background rule: "#main" gives "#main {
// background: #1c1d22; }", while the rules after it match by widget type and role.
QString darkSurfaceStyleSheet(const QString& surfaceSelector)
{
    return surfaceSelector + QStringLiteral(R"( { background: #1c1d22; }
QLabel { color: #e8e8ec; }
QLabel[role="title"] { font-size: 17px; font-weight: 600; }
QLabel[role="secondary"] { color: #9a9aa4; }
QListWidget { background: #25262c; color: #e8e8ec; border: 1px solid #33343b; border-radius: 8px; }
QPushButton, QToolButton { background: #34353d; color: #f0f0f4; border: none; border-radius: 6px;
                           padding: 6px 12px; }
QPushButton:hover, QToolButton:hover { background: #43444d; }
QPushButton:focus { outline: none; border: 1px solid #7d93fc; }
QPushButton[role="primary"] { background: #4b6bfb; }
QPushButton[role="primary"]:hover { background: #5d7afc; }
)");
}

} // namespace frambolt
