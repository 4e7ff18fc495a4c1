#pragma once

#include "capture/screen/screen_sound_tracks.h"
#include "capture/screen/screen_stream_core.h"

#include <cstddef>
#include <memory>

namespace frambolt::screen_stream {

// One attached file and its audio tracks. The tracks are handed the file's part of it
// (OutputFile), so they need nothing of the stream but the core.
//
// Thread contract: as OutputFile's and SoundTracks'.
struct Output : OutputFile {
    Output(const RecordingOutputConfig& config, std::unique_ptr<Encoder> encoder, Core& core,
           std::size_t tracks)
        : OutputFile(config, std::move(encoder)), sound(core, tracks)
    {
    }

    SoundTracks sound;
};

} // namespace frambolt::screen_stream
