// The mouse-trace sidecar saved beside a recording.

#include "fuzz_check.h"

#include "project/mouse_trace_file.h"

// Turns arbitrary bytes into a trace and, when the decoder accepts them, requires encoding and
// decoding again to give an equal trace.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const auto trace = decodeMouseTraceFile(fuzz::bytesOf(data, size));
    if (!trace)
        return 0;
    const auto encoded = encodeMouseTraceFile(*trace);
    fuzz::check(encoded.has_value(), "a decoded trace encodes");
    const auto again = decodeMouseTraceFile(*encoded);
    fuzz::check(again.has_value(), "an encoded trace decodes");
    // Compares values, not bytes, so input laid out differently from the encoder's output still
    // passes.
    fuzz::check(*again == *trace, "the trace survives a round trip");
    return 0;
}
