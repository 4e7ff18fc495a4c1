#pragma once

// What the key commands call on the layer clipboard. ClipboardController implements it.
//
// Thread contract: main thread only.

#include <functional>

namespace frambolt {

class LayerPasteboard {
public:
    // Copies (with `cut`, cuts) the focused layer; false when nothing was copied.
    virtual bool copyFocusedLayerToPasteboard(bool cut) = 0;
    // Pastes the copied layer; `pasteMedia` is tried first (media on the system clipboard).
    // False when nothing was pasted.
    virtual bool pasteFocusedLayerFromPasteboard(const std::function<bool()>& pasteMedia = {}) = 0;

protected:
    ~LayerPasteboard() = default;
};

} // namespace frambolt
