#pragma once

// Whether a playing preview player is already where a cut takes it, so it plays on instead of
// seeking: a cut between pieces of one file that follow each other needs no seek, and a seek
// would drop the frames decoded ahead and hold the picture while decoding from a key frame.
//
// Thread contract: main thread only (as the players).

#include "editor/preview/preview_media_player.h"

namespace frambolt {

// While playing, a player this close (seconds) to where a cut takes it plays on.
inline constexpr double kPreviewPlayOnTolerance = 0.1;

// True for a playing player whose frame on show lies at most two frames before `sourceTime`
// (seconds into its file) or at most kPreviewPlayOnTolerance after it (the playhead trails
// the player by up to a clock tick); a sound-only player by its own position.
bool previewPlayerPlaysOnAt(const PreviewMediaPlayer& player, double sourceTime);

// For a cut that continues in the same file: true for a playing player whose clock is within
// kPreviewPlayOnTolerance of `sourceTime` and whose frame on show is not past it by more than
// that, however far its pictures have fallen behind (they catch up by being dropped as they
// are decoded, which a seek back to the key frame would only make longer).
bool previewPlayerPlaysThroughTo(const PreviewMediaPlayer& player, double sourceTime);

// For the player prepared before a cut, paused on the next clip's first frame: true when
// `sourceTime` lies no more than kPreviewPlayOnTolerance after where it stands (the playhead
// trails the cut by up to a clock tick). Started from there, it catches up by dropping the
// frames its clock has passed; a seek would decode from the key frame again.
bool previewPlayerStartsOnAt(const PreviewMediaPlayer& player, double sourceTime);

} // namespace frambolt
