#pragma once

// The live preview's mixed sound: every sound source of a PreviewAudioBuildRequest laid onto
// one mix at its timeline place, speed and volume, written by the audio mixer to a temporary
// M4A file whose time 0 is the timeline's time 0.
//
// Screen sources share one track; of two that overlap, the later one in the list plays from
// its own start on: the earlier is cut there, and one that would start later inside it is
// dropped. Camera and standalone sources get a track each and play over everything else.

#include "editor/model/preview/preview_audio_model.h"
#include "media/audio_mix_plan.h"

#include <QString>

#include <expected>
#include <optional>

namespace frambolt {

// The mix plan of a request, or nothing when not one source could be placed (no file has
// sound, every start lies past the end, every offset past its file's end). The plan lasts
// max(timelineDuration, 0.1) s. Reads the sources' headers: not for the GUI thread.
std::optional<AudioMixPlan> buildPreviewAudioComposition(const PreviewAudioBuildRequest& request);

// "frambolt-preview-audio-<UUID>.m4a" in the temporary folder, a fresh name each call.
QString previewAudioTemporaryPath();

// Mixes `request` into the M4A file at `outputPath`, or says why not (no source has sound,
// the mix failed); no file is left then. Reads and encodes: runs on a worker thread, as the
// preview's mix playback calls it.
std::expected<void, QString> writePreviewAudioMix(const PreviewAudioBuildRequest& request,
                                                  const QString& outputPath);

} // namespace frambolt
