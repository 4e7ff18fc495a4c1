// One annotation record.

#include "fuzz_check.h"

#include "project/zel_annotation.h"

// Runs the input through the JSON record decoder and holds any annotation it accepts to a lossless
// second pass through encoder and decoder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const auto annotation = decodeJsonRecord<ZelAnnotation>(fuzz::bytesOf(data, size));
    // Rejected input is an ordinary result, not a failure; the checks below bind only accepted
    // records.
    if (!annotation)
        return 0;
    const auto encoded = encodeJsonRecord(*annotation);
    fuzz::check(encoded.has_value(), "a decoded annotation encodes");
    const auto again = decodeJsonRecord<ZelAnnotation>(*encoded);
    fuzz::check(again.has_value(), "an encoded annotation decodes");
    fuzz::check(*again == *annotation, "the annotation survives a round trip");
    return 0;
}
