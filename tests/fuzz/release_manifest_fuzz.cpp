// The public release manifest. A manifest that decodes must survive its own encoding: what
// the feed reads and what the publishing side writes agree field by field.

#include "fuzz_check.h"

#include "cloud/updates/release_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const auto manifest = decodeReleaseManifest(fuzz::bytesOf(data, size));
    if (!manifest) {
        fuzz::check(!manifest.error().isEmpty(), "a rejection says why");
        return 0;
    }
    const auto again = decodeReleaseManifest(encodeReleaseManifest(*manifest));
    fuzz::check(again.has_value(), "an encoded manifest decodes");
    fuzz::check(again->releases == manifest->releases, "the releases survive a round trip");
    const auto kept = collapsedReleasesByVersion(platformReleases(*manifest), 3);
    fuzz::check(kept.size() <= 3, "the limit holds");
    for (const auto& release : kept)
        fuzz::check(release.platform == QLatin1String(releasePlatformName),
                    "only this platform's releases are kept");
    return 0;
}
