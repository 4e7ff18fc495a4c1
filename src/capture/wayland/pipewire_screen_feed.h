#pragma once

#include "capture/wayland/pipewire_cursor_meta.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

namespace frambolt {

// The picture of a screen-cast stream: a PipeWire video node read through the connection the
// portal opened. The desktop sends a frame when the screen changes (and maybe not otherwise),
// in one of the formats offered (BGRx, BGRA, RGBx, RGBA), in shared-memory buffers or mappable
// DMA-BUF ones; the feed keeps the last picture so that a reader takes one whenever it likes,
// and the pointer of the stream's cursor metadata beside it. A window's stream may be larger
// than the window and name the window's part in crop metadata: the pictures are that part, and
// follow it when the window's size changes.
//
// Thread contract: the feed reads on a PipeWire thread of its own; every public call may come
// from any thread.
class PipeWireScreenFeed {
public:
    // Connects to `node` over `pipeWireFd` (the portal's connection; the feed takes a copy of
    // the descriptor) and waits up to `firstFrameTimeout` for the first picture. With `crop`
    // (in stream pixels), pictures are that part of the stream's, whatever crop the stream
    // names. With `shownUntilFirstFrame` (what the screen showed last, such as a still of it)
    // the feed waits only for the stream's format and hands out that picture, at the pictures'
    // size, until the desktop sends one: a desktop that sends frames only when the screen
    // changes may send none for long. Logs the format agreed once.
    static std::expected<std::unique_ptr<PipeWireScreenFeed>, QString>
    open(int pipeWireFd, std::uint32_t node, std::optional<QRect> crop = std::nullopt,
         std::chrono::milliseconds firstFrameTimeout = std::chrono::seconds(10),
         const QImage& shownUntilFirstFrame = {});
    ~PipeWireScreenFeed();
    PipeWireScreenFeed(const PipeWireScreenFeed&) = delete;
    PipeWireScreenFeed& operator=(const PipeWireScreenFeed&) = delete;

    // The last picture (Format_RGB32), copied into `reuse` when it has its size; an error once
    // the stream has ended.
    std::expected<QImage, QString> latest(QImage reuse = {}) const;
    // Why the stream ended; none while it runs.
    std::optional<QString> ended() const;
    // Ends the feed from outside (the desktop ended its session): no picture is handed out
    // from then on, and `why` is the reason given.
    void end(const QString& why);
    // The size of the last picture (the crop's, or the stream's).
    QSize frameSize() const;
    // The stream's own size, whatever the crop.
    QSize streamSize() const;
    // The pointer as the last frame told it, in the picture's pixels (the crop's origin
    // taken off); its shape the last one sent. None when the stream sends no pointer.
    std::optional<PipeWireCursor> pointer() const;
    // Pictures received so far.
    std::int64_t framesReceived() const;
    // Whether the buffers carry the pointer as cursor metadata: not where the desktop offers a
    // block of another size than the feed takes, or none.
    bool carriesCursorMetadata() const;
    // The format the desktop chose ("BGRx", …), the kind of its buffers ("memfd", …), whether
    // the pointer comes beside the picture and the crop.
    QString formatDescription() const;

    struct State;

private:
    explicit PipeWireScreenFeed(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace frambolt
