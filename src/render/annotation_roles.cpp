/*
 * Compares exactly and with case, so "Caption" is no caption.
 */
#include "render/annotation_roles.h"

namespace frambolt {

bool isCaption(const ZelAnnotation& annotation)
{
    return annotation.roleRawValue == QStringLiteral("caption");
}

} // namespace frambolt
