/*
 * Supplies the start markup of an HTML annotation as one div with its style inline.
 */
#include "editor/model/editor_timeline_state.h"

namespace frambolt {

QString AnnotationInspectorControls::defaultHTMLAnnotationContent()
{
    return QStringLiteral("<div style=\"font: 600 24px -apple-system, SF Pro Display, Inter, "
                          "sans-serif; color: #ffffff;\">HTML Element</div>");
}

} // namespace frambolt
