#pragma once

// The export options as the exporters and the estimates take them: one value of every stored
// export setting, read once when an export starts or an estimate is drawn. The formats are
// the media layer's own (the container of a video, the encoding of a still).
//
// Thread contract: a plain value.

#include "export/options/editor_export_options.h"
#include "media/encoder.h"
#include "media/still_image_encoding.h"

#include <QString>

namespace frambolt {

struct EditorExportOptionValues {
    EditorExportTarget target = EditorExportDefaults::target;
    ContainerFormat videoFormat = ContainerFormat::mp4; // mov or mp4
    EditorExportFPS fps = EditorExportDefaults::fps;
    EditorExportResolution resolution = EditorExportDefaults::resolution;
    EditorExportQuality videoQuality = EditorExportDefaults::videoQuality;
    EditorExportSoundQuality soundQuality = EditorExportDefaults::soundQuality;
    StillImageFormat imageFormat = StillImageFormat::png;
    EditorExportQuality imageQuality = EditorExportDefaults::imageQuality;
    EditorImagePixelDensity imagePixelDensity = EditorExportDefaults::imagePixelDensity;
    EditorExportAudioFormat audioFormat = EditorExportDefaults::audioFormat;
    EditorExportAudioQuality audioQuality = EditorExportDefaults::audioQuality;

    bool operator==(const EditorExportOptionValues&) const = default;
};

// The target the panel shows and an export of the primary button makes: Audio reads as Video.
EditorExportTarget resolvedVisibleExportTarget(EditorExportTarget stored);

// "MOV", "MP4", "M4A"; "PNG", "JPG", "TIFF", "HEIC": how the formats are named in the panel
// and the progress screen.
QString exportFormatTitle(ContainerFormat format);
QString exportFormatTitle(StillImageFormat format);

} // namespace frambolt
