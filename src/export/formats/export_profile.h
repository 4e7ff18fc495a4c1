#pragma once

// How each video format is exported, one row per format: its container (the media layer's
// row), whether the frames are composited into an intermediate movie first and then encoded
// into the output, where the render phase ends on the progress bar, and the factors of the
// size and time estimates. Exporting code looks a format up here and never compares formats,
// so a new format is one row here and one in media/container_profile.
//
// Thread contract: constant data, readable from any thread.

#include "core/video_export_format.h"
#include "media/records/container_profile.h"

namespace frambolt {

struct ExportProfile {
    VideoExportFormat format = VideoExportFormat::mp4;
    // Composited into an intermediate movie (the media layer's MOV) and then encoded into the
    // output; otherwise written straight into the output together with its sound.
    bool rendersThroughIntermediate = false;
    // The encoder ladder offers a stream copy and HEVC at 60 frames a second.
    bool offersPassthroughAndHevc = false;
    double renderProgressEnd = 0.96; // of an export of at most 600 s
    double sizeFactor = 1.0;         // the estimated file size, against the reference
    double timeFactor = 1.0;         // the estimated export time, against the reference

    const ContainerProfile& containerProfile() const;
    ContainerFormat container() const { return containerProfile().container; }
};

const ExportProfile& exportProfile(VideoExportFormat format);
// The profile of a container that holds video (MOV or MP4).
const ExportProfile& exportProfile(ContainerFormat container);

// The container an intermediate movie is written in.
inline constexpr ContainerFormat kIntermediateContainer = ContainerFormat::mov;

} // namespace frambolt
