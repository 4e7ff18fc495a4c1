/*
 * Replaces the audio target with video for display and gives container and still image formats
 * their titles.
 */
#include "export/export_option_values.h"

namespace frambolt {

EditorExportTarget resolvedVisibleExportTarget(EditorExportTarget stored)
{
    // Only audio is replaced; every other target comes back unchanged.
    return stored == EditorExportTarget::audio ? EditorExportTarget::video : stored;
}

QString exportFormatTitle(ContainerFormat format)
{
    switch (format) {
    case ContainerFormat::mov: return QStringLiteral("MOV");
    case ContainerFormat::mp4: return QStringLiteral("MP4");
    case ContainerFormat::m4a: return QStringLiteral("M4A");
    }
    // Reached only by a value outside the cases, which is then titled like mp4.
    return QStringLiteral("MP4");
}

QString exportFormatTitle(StillImageFormat format)
{
    switch (format) {
    case StillImageFormat::png: return QStringLiteral("PNG");
    case StillImageFormat::jpg: return QStringLiteral("JPG");
    case StillImageFormat::tiff: return QStringLiteral("TIFF");
    case StillImageFormat::heic: return QStringLiteral("HEIC");
    }
    // The same fallback for still images, here PNG.
    return QStringLiteral("PNG");
}

} // namespace frambolt
