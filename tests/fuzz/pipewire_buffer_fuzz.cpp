// What a PipeWire buffer says of itself, from the desktop's process: the first byte picks the
// cursor metadata block (the rest of the input) or a picture's layout (six numbers from the
// rest: stream width and height, chunk offset, stride and size, the buffer's size, then maybe
// the owner's crop, then maybe a producer's crop region that takes its place), whose every byte
// is then read.

#include "fuzz_check.h"

#include "capture/wayland/pipewire_cursor_meta.h"
#include "capture/wayland/pipewire_frame_layout.h"

#include <spa/param/video/raw.h>

#include <cstring>
#include <vector>

namespace {

std::uint32_t wordAt(const uint8_t* data, size_t size, size_t index)
{
    std::uint32_t word = 0;
    if ((index + 1) * 4 <= size)
        std::memcpy(&word, data + index * 4, 4);
    return word;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace frambolt;
    if (size == 0)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    if (data[0] % 2 == 0) {
        // A copy of its own, so a read past the block is seen by the sanitizers.
        std::vector<uint8_t> block(rest, rest + restSize);
        const auto cursor = decodePipeWireCursor(block.data(), block.size());
        fuzz::check(!cursor || cursor->visible, "a decoded pointer is over the picture");
        fuzz::check(!cursor || cursor->shape.isNull() ||
                        (cursor->shape.width() <= 1024 && cursor->shape.height() <= 1024),
                    "a pointer's shape is a pointer's size");
        return 0;
    }
    const QSize stream(int(wordAt(rest, restSize, 0) % 4096),
                       int(wordAt(rest, restSize, 1) % 4096));
    const std::uint32_t maxSize = wordAt(rest, restSize, 5) % (1u << 24);
    std::optional<QRect> crop;
    if (restSize >= 40)
        crop = QRect(int(wordAt(rest, restSize, 6) % 5000) - 500,
                     int(wordAt(rest, restSize, 7) % 5000) - 500,
                     int(wordAt(rest, restSize, 8) % 5000), int(wordAt(rest, restSize, 9) % 5000));
    if (restSize >= 56) {
        const auto region = pipeWireCropRegion(
            std::int32_t(wordAt(rest, restSize, 10)), std::int32_t(wordAt(rest, restSize, 11)),
            wordAt(rest, restSize, 12), wordAt(rest, restSize, 13), stream);
        fuzz::check(!region ||
                        (!region->isEmpty() && QRect(QPoint(0, 0), stream).contains(*region)),
                    "a producer's crop is a part of the stream");
        if (region)
            crop = region;
    }
    const auto layout = pipeWireFrameLayout(stream, wordAt(rest, restSize, 2),
                                            std::int32_t(wordAt(rest, restSize, 3)),
                                            wordAt(rest, restSize, 4), maxSize, crop);
    if (!layout)
        return 0;
    fuzz::check(QRect(QPoint(0, 0), stream).contains(layout->picture),
                "the picture is the stream's");
    std::vector<uint8_t> buffer(maxSize);
    QImage target(layout->picture.size(), QImage::Format_RGB32);
    copyPipeWireRows(buffer.data() + layout->firstByte, layout->stride, SPA_VIDEO_FORMAT_RGBx,
                     target);
    return 0;
}
