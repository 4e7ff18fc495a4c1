#pragma once

// The seven audio clean-up choices a clean-up request carries. Pure value.

namespace frambolt {

struct CleanvoiceEditOptions {
    bool normalizeAudioLevels = true;
    bool applyStudioSound = true;
    bool removeBackgroundNoise = true;
    bool keepMusic = false; // counts only together with removeBackgroundNoise
    bool removeLongSilences = false;
    bool removeStutters = false;
    bool removeFillerSounds = false;
    bool operator==(const CleanvoiceEditOptions&) const = default;
};

} // namespace frambolt
