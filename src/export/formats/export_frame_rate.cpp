/*
 * Converts between frame numbers and times by handing the whole fraction to MediaTime, and counts
 * sound frames in integer arithmetic, so no floating-point error builds up.
 */
#include "export/formats/export_frame_rate.h"

#include <algorithm>

namespace frambolt {

ExportFrameRate ExportFrameRate::perSecond(int framesPerSecond)
{
    return {std::max(framesPerSecond, 1), 1};
}

MediaTime ExportFrameRate::frameTime(int64_t index) const
{
    return MediaTime::ofFrame(index, numerator, denominator);
}

int64_t ExportFrameRate::frameIndex(const MediaTime& time) const
{
    return time.frameIndex(numerator, denominator);
}

int64_t ExportFrameRate::soundFramesUntil(int64_t videoFrame, int sampleRate) const
{
    if (videoFrame <= 0 || numerator <= 0)
        return 0;
    // videoFrame × denominator / numerator seconds × sampleRate, rounded half up.
    const __int128 scaled = __int128(videoFrame) * denominator * sampleRate;
    // Frame 1 at 30000/1001 and 48,000 Hz lies at 1601.6 sound frames, giving 1602; the 128-bit
    // products leave room for large frame numbers.
    return int64_t((2 * scaled + numerator) / (2 * __int128(numerator)));
}

} // namespace frambolt
