#pragma once

// The system clipboard as the layer clipboard sees it. A copy puts one document on it under
// our own MIME type and, so that it outlives this process (an X11 selection dies with its
// owner, and clipboard managers often keep only text), as plain text too. A write counts only
// when this process then owns the clipboard and reads the same bytes back.
//
// The owning process answers other programs' reads from its event loop, which must keep
// running for a paste elsewhere to see the layer.
//
// Thread contract: main thread only (QClipboard).

#include <QByteArray>
#include <QString>

#include <optional>

namespace frambolt {

inline constexpr char kEditorLayerMimeType[] = "application/x-frambolt-editor-layer";

// What the clipboard offers: the bytes under our type, and its plain text.
struct LayerClipboardContent {
    std::optional<QByteArray> layerData;
    std::optional<QString> text;
};

class LayerClipboard {
public:
    virtual ~LayerClipboard() = default;
    // Replaces the clipboard's content with the document; true when the write held.
    virtual bool write(const QByteArray& document) = 0;
    virtual LayerClipboardContent read() const = 0;
};

// QGuiApplication::clipboard(); without a GUI application nothing is written or read.
class SystemLayerClipboard : public LayerClipboard {
public:
    bool write(const QByteArray& document) override;
    LayerClipboardContent read() const override;
};

} // namespace frambolt
