// The editor state record on its own, as projects and version snapshots hold it.

#include "fuzz_check.h"

#include "project/zel_editor_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const auto state = decodeJsonRecord<ZelEditorState>(fuzz::bytesOf(data, size));
    if (!state)
        return 0;
    const auto encoded = encodeJsonRecord(*state);
    fuzz::check(encoded.has_value(), "a decoded editor state encodes");
    const auto again = decodeJsonRecord<ZelEditorState>(*encoded);
    fuzz::check(again.has_value(), "an encoded editor state decodes");
    fuzz::check(*again == *state, "the editor state survives a round trip");
    return 0;
}
