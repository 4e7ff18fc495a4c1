#pragma once

// Every file format Frambolt writes, one row each: the one place that tells a format's
// container, muxer, name, extension and type. A new container is a new row here (and a row of
// the export profiles where it can be exported); code asks the table, never compares formats.
//
// Thread contract: constant data, readable from any thread.

#include "core/video_export_format.h"
#include "media/records/encoder_settings.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace frambolt {

struct ContainerProfile {
    ContainerFormat container = ContainerFormat::mp4;
    std::optional<VideoExportFormat> videoFormat; // the video format choice it answers
    const char* muxer = "mp4";                    // FFmpeg's muxer
    QString extension;                            // "mov", without the dot
    QString title;                                // "MOV", as the panels name it
    QString mimeType;                             // "video/quicktime"
    bool fastStart = false; // the index moves to the front once the file is written
    bool carriesVideo = true;
};

std::span<const ContainerProfile> containerProfiles();
const ContainerProfile& containerProfile(ContainerFormat container);
const ContainerProfile& containerProfile(VideoExportFormat format);

// The video format whose file has this extension (any case, without the dot), if any.
std::optional<VideoExportFormat> videoExportFormatForExtension(QStringView extension);

} // namespace frambolt
