// The layer clipboard payload, from bytes under its own type and from plain text.

#include "fuzz_check.h"

#include "editor/model/clipboard/editor_layer_clipboard_payload.h"

// Decodes the same bytes as a payload and as text, then takes a decoded payload through one encode
// and decode and expects an equal one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const auto payload = decodeEditorLayerPayload(bytes);
    // This runs before the early return so that the text reader also sees bytes the payload
    // decoder rejects.
    const auto fromText = decodeEditorLayerPayloadText(QString::fromUtf8(bytes));
    if (!payload)
        return 0;
    const auto encoded = encodeEditorLayerPayload(*payload);
    fuzz::check(encoded.has_value(), "a decoded payload encodes");
    const auto again = decodeEditorLayerPayload(*encoded);
    fuzz::check(again.has_value(), "an encoded payload decodes");
    fuzz::check(*again == *payload, "the payload survives a round trip");
    return 0;
}
