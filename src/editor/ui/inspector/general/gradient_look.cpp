/*
 * Maps a gradient style to the fixed word shown for it; a value outside the three styles gives an
 * empty string.
 */
#include "editor/ui/inspector/general/gradient_look.h"

namespace frambolt {

QString gradientStyleLabel(EditorGradientStyle style)
{
    switch (style) {
    case EditorGradientStyle::linear: return QStringLiteral("Linear");
    case EditorGradientStyle::radial: return QStringLiteral("Radial");
    case EditorGradientStyle::angular: return QStringLiteral("Angular");
    }
    return {};
}

} // namespace frambolt
