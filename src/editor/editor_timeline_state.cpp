/*
 * Supplies the built-in HTML snippet for annotations, styled inline so that it needs no
 * stylesheet.
 */
#include "editor/editor_view_state.h"

namespace frambolt {

QString AnnotationToolState::defaultHTMLAnnotationContent()
{
    return QStringLiteral("<div style=\"font: 600 24px -apple-system, SF Pro Display, Inter, "
                          "sans-serif; color: #ffffff;\">HTML Element</div>");
}

} // namespace frambolt
