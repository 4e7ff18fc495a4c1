#include "capture/wayland/pipewire_cursor_meta.h"
#include "capture/wayland/pipewire_frame_layout.h"

#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace frambolt {
namespace {

TEST(PipeWireBuffer, APictureLiesWhollyInItsBufferOrIsNotRead)
{
    const std::uint32_t rows = 360 * 2560;
    const struct {
        QSize stream;
        std::uint32_t offset;
        std::int32_t stride;
        std::uint32_t maxSize;
        std::optional<QRect> crop;
        std::optional<QRect> picture;
        std::size_t firstByte;
    } cases[] = {
        {{640, 360}, 0, 2560, rows, {}, QRect(0, 0, 640, 360), 0},
        {{640, 360}, 0, 0, rows, {}, QRect(0, 0, 640, 360), 0}, // stride 0: a row
        {{640, 360}, 0, 3000, rows, {}, {}, 0},                 // rows past the end
        {{640, 360}, 4, 2560, rows, {}, {}, 0},                 // offset past the end
        {{640, 360}, 0, 1000, rows, {}, {}, 0},                 // stride short of a row
        {{640, 360}, 0, -2560, rows, {}, {}, 0},                // bottom-up: not taken
        {{640, 360}, 0, 2560, rows, QRect(10, 20, 100, 50), QRect(10, 20, 100, 50), 20 * 2560 + 40},
        {{640, 360},
         0,
         2560,
         rows,
         QRect(600, 300, 100, 100),
         QRect(600, 300, 40, 60),
         300 * 2560 + 2400},                                       // cut at the edge
        {{640, 360}, 0, 2560, rows, QRect(700, 0, 10, 10), {}, 0}, // outside the stream
        {{0, 360}, 0, 2560, rows, {}, {}, 0},
    };
    for (const auto& c : cases) {
        const auto layout = pipeWireFrameLayout(c.stream, c.offset, c.stride, 0, c.maxSize, c.crop);
        ASSERT_EQ(layout.has_value(), c.picture.has_value()) << c.stride << " " << c.offset;
        if (layout) {
            EXPECT_EQ(layout->picture, *c.picture);
            EXPECT_EQ(layout->firstByte, c.firstByte);
        }
    }
}

// A window's region in its stream, as the producer's crop metadata says it: only a part of the
// stream, whatever numbers come.
TEST(PipeWireBuffer, ACropRegionIsAPartOfTheStreamOrNone)
{
    const QSize stream(1280, 720);
    const struct {
        std::int32_t x, y;
        std::uint32_t width, height;
        std::optional<QRect> crop;
    } cases[] = {
        {24, 16, 640, 400, QRect(24, 16, 640, 400)},
        {0, 0, 0, 0, std::nullopt},                      // no crop this frame
        {-10, -20, 100, 100, QRect(0, 0, 90, 80)},       // cut at the top-left
        {1200, 700, 200, 200, QRect(1200, 700, 80, 20)}, // cut at the bottom-right
        {1280, 0, 10, 10, std::nullopt},                 // beside the stream
        {0x7ffffff0, 0, 0xffffffffu, 10, std::nullopt},  // a sum past an int
        {-0x7fffffff, 0, 0xffffffffu, 0xffffffffu, QRect(0, 0, 1280, 720)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pipeWireCropRegion(c.x, c.y, c.width, c.height, stream), c.crop)
            << c.x << "," << c.y << " " << c.width << "x" << c.height;
    EXPECT_FALSE(pipeWireCropRegion(0, 0, 10, 10, QSize()));
}

TEST(PipeWireBuffer, RowsOfEachFormatBecomeOpaqueRgb32)
{
    const std::uint8_t pixel[4] = {0x10, 0x20, 0x30, 0x00};
    QImage target(1, 1, QImage::Format_RGB32);
    copyPipeWireRows(pixel, 4, SPA_VIDEO_FORMAT_BGRx, target);
    EXPECT_EQ(target.pixel(0, 0), qRgb(0x30, 0x20, 0x10));
    copyPipeWireRows(pixel, 4, SPA_VIDEO_FORMAT_RGBA, target);
    EXPECT_EQ(target.pixel(0, 0), qRgb(0x10, 0x20, 0x30));
}

// A cursor block: the pointer, then (with `shape`) a 2x2 bitmap of one colour.
std::vector<std::uint8_t> cursorBlock(bool shape, std::uint32_t bitmapOffset,
                                      std::uint32_t pixelsOffset = sizeof(spa_meta_bitmap),
                                      std::int32_t stride = 8)
{
    std::vector<std::uint8_t> block(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + 16);
    spa_meta_cursor cursor{};
    cursor.id = 3;
    cursor.position = {40, 50};
    cursor.hotspot = {1, 2};
    cursor.bitmap_offset = shape ? bitmapOffset : 0;
    std::memcpy(block.data(), &cursor, sizeof(cursor));
    spa_meta_bitmap bitmap{};
    bitmap.format = SPA_VIDEO_FORMAT_BGRA;
    bitmap.size = {2, 2};
    bitmap.stride = stride;
    bitmap.offset = pixelsOffset;
    std::memcpy(block.data() + sizeof(cursor), &bitmap, sizeof(bitmap));
    for (std::size_t i = sizeof(cursor) + sizeof(bitmap); i + 4 <= block.size(); i += 4) {
        const std::uint8_t bgra[4] = {0x00, 0x00, 0xff, 0xff};
        std::memcpy(block.data() + i, bgra, 4);
    }
    return block;
}

TEST(PipeWireBuffer, ACursorBlockGivesThePointerAndAShapeOnlyWhereItFits)
{
    const auto withShape = cursorBlock(true, sizeof(spa_meta_cursor));
    const auto cursor = decodePipeWireCursor(withShape.data(), withShape.size());
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->position, QPoint(40, 50));
    EXPECT_EQ(cursor->hotspot, QPoint(1, 2));
    ASSERT_EQ(cursor->shape.size(), QSize(2, 2));
    EXPECT_EQ(cursor->shape.pixel(1, 1), qRgb(0xff, 0, 0));

    const auto noShape = cursorBlock(false, 0);
    EXPECT_TRUE(decodePipeWireCursor(noShape.data(), noShape.size())->shape.isNull());
    // A bitmap said to lie past the block, or pixels past it, are not read.
    const auto pastBlock = cursorBlock(true, 4096);
    EXPECT_TRUE(decodePipeWireCursor(pastBlock.data(), pastBlock.size())->shape.isNull());
    const auto pixelsPast = cursorBlock(true, sizeof(spa_meta_cursor), 64);
    EXPECT_TRUE(decodePipeWireCursor(pixelsPast.data(), pixelsPast.size())->shape.isNull());
    // A negative stride would put the second row before the pixels.
    const auto backwards = cursorBlock(true, sizeof(spa_meta_cursor), sizeof(spa_meta_bitmap), -8);
    EXPECT_TRUE(decodePipeWireCursor(backwards.data(), backwards.size())->shape.isNull());
    EXPECT_FALSE(decodePipeWireCursor(withShape.data(), sizeof(spa_meta_cursor) - 1));
}

} // namespace
} // namespace frambolt
