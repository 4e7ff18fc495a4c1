/*
 * Settles which export target is shown and gives formats their display titles, taking container
 * titles from the shared profile and picture titles from a switch.
 */
#include "export/options/export_option_values.h"

#include "media/records/container_profile.h"

namespace frambolt {

EditorExportTarget resolvedVisibleExportTarget(EditorExportTarget stored)
{
    // A stored audio target is shown as video; image and video pass through unchanged.
    return stored == EditorExportTarget::audio ? EditorExportTarget::video : stored;
}

QString exportFormatTitle(ContainerFormat format)
{
    return containerProfile(format).title;
}

QString exportFormatTitle(StillImageFormat format)
{
    switch (format) {
    case StillImageFormat::png: return QStringLiteral("PNG");
    case StillImageFormat::jpg: return QStringLiteral("JPG");
    case StillImageFormat::tiff: return QStringLiteral("TIFF");
    case StillImageFormat::heic: return QStringLiteral("HEIC");
    }
    return QStringLiteral("PNG");
}

} // namespace frambolt
