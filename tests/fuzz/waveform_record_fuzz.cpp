// A waveform cache record (binary property list) as read back from the cache folder.

#include "fuzz_check.h"

#include "project/timeline_waveform_cache.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    using Cache = TimelineWaveformCacheService;
    const auto waveform = Cache::decodeDiskRecord(fuzz::bytesOf(data, size));
    if (!waveform)
        return 0;
    fuzz::check(waveform->sourceDuration > 0 && !waveform->levels.empty(),
                "a record read has a duration and levels");
    const auto encoded = Cache::encodeDiskRecord(*waveform);
    fuzz::check(encoded.has_value(), "a record read encodes");
    const auto again = Cache::decodeDiskRecord(*encoded);
    fuzz::check(again.has_value(), "an encoded record decodes");
    // NaN levels are the one value that is not equal to itself.
    bool same = again->sourceDuration == waveform->sourceDuration &&
                again->levels.size() == waveform->levels.size();
    for (size_t i = 0; same && i < again->levels.size(); ++i)
        same = again->levels[i] == waveform->levels[i] ||
               (std::isnan(again->levels[i]) && std::isnan(waveform->levels[i]));
    fuzz::check(same, "the record survives a round trip");
    return 0;
}
