#include "export/formats/export_frame_rate.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Frame times are exact rationals, so a long export at a fractional rate ends where its frame
// count says and the sound fed beside the frames never drifts from them.
TEST(ExportFrameRate, FrameTimesAndSoundFramesStayExact)
{
    const ExportFrameRate ntsc{30000, 1001};
    EXPECT_EQ(ntsc.frameTime(30000), MediaTime(1001, 1));
    EXPECT_EQ(ntsc.frameTime(30000).timescale, 30000);
    EXPECT_EQ(ntsc.frameIndex(ntsc.frameTime(29999)), 29999);
    EXPECT_EQ(ntsc.soundFramesUntil(30000 * 60, 48000), int64_t(1001) * 60 * 48000);

    struct Case {
        int fps;
        int64_t frame;
        int64_t sound; // at 48 kHz, rounded to the nearest
    };
    for (const Case& c : {Case{24, 1, 2000}, Case{30, 1, 1600}, Case{60, 7, 5600}, Case{30, 0, 0},
                          Case{30, -3, 0}}) {
        const ExportFrameRate rate = ExportFrameRate::perSecond(c.fps);
        EXPECT_EQ(rate.frameTime(c.fps * 90), MediaTime(90, 1)) << c.fps;
        EXPECT_EQ(rate.soundFramesUntil(c.frame, 48000), c.sound) << c.fps << " " << c.frame;
    }
    EXPECT_EQ((ExportFrameRate{7, 1}.soundFramesUntil(1, 48000)), 6857); // 6857.14…
    EXPECT_EQ(ExportFrameRate::perSecond(0), ExportFrameRate::perSecond(1));
}

} // namespace
} // namespace frambolt
