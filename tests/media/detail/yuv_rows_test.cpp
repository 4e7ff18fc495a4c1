#include "media/detail/yuv_rows.h"

#include "support/vector_level_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

using namespace frambolt;
using namespace frambolt::detail;

class YuvRowsPaths : public test::VectorLevelTest {};
FRAMBOLT_VECTOR_LEVELS(YuvRowsPaths);

// The rows at each vector level give the reference's bytes in every standard and range, for
// random pixels with the extremes mixed in and widths that leave every kind of remainder past
// the vector steps; premultiplied pixels of every alpha laid over planes give the plain
// level's bytes too.
TEST_P(YuvRowsPaths, GiveThePlainBytes)
{
    const ScopedCpuLevel level(GetParam());
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const ColorStandard standard :
         {ColorStandard::bt709, ColorStandard::bt601, ColorStandard::bt2020}) {
        for (const bool fullRange : {false, true}) {
            const YuvWeights w = yuvWeightsOf(standard, fullRange);
            for (const int width : {2, 30, 32, 34, 64, 94, 1920}) {
                SCOPED_TRACE(testing::Message() << "standard " << int(standard) << " full "
                                                << fullRange << " width " << width);
                std::vector<std::uint8_t> top(size_t(4 * width)), bottom(top.size());
                for (size_t i = 0; i < top.size(); ++i) {
                    // Every fifth pixel black or white, so the clamps are reached.
                    const bool extreme = (i / 4) % 5 == 0;
                    top[i] = std::uint8_t(extreme ? 255 : byte(random));
                    bottom[i] = std::uint8_t(extreme ? (i / 4) % 2 * 255 : byte(random));
                }
                const size_t half = size_t(width / 2);
                std::vector<std::uint8_t> want(size_t(2 * width) + 2 * half, 1);
                std::vector<std::uint8_t> got(want.size(), 2);
                const auto convert = [&](auto rows, std::vector<std::uint8_t>& out) {
                    std::uint8_t* y = out.data();
                    rows(top.data(), bottom.data(), y, y + width, y + 2 * width,
                         y + 2 * width + half, width, w);
                };
                convert(bgraRowsToYuv420Plain, want);
                convert(bgraRowsToYuv420, got);
                ASSERT_EQ(got, want);
                // The same rows as premultiplied pixels (alpha random) over those planes.
                for (size_t i = 3; i < top.size(); i += 4)
                    top[i] = bottom[i] = std::uint8_t(byte(random));
                for (size_t i = 0; i < top.size(); ++i) {
                    top[i] = std::min(top[i], top[i | 3]);
                    bottom[i] = std::min(bottom[i], bottom[i | 3]);
                }
                std::vector<std::uint8_t> laidPlain = want, laid = want;
                {
                    const ScopedCpuLevel plain(CpuLevel::plain);
                    convert(premultipliedRowsOverYuv420, laidPlain);
                }
                convert(premultipliedRowsOverYuv420, laid);
                ASSERT_EQ(laid, laidPlain) << "laid over";
            }
        }
    }
}

// Known colours land where the standards put them: limited-range white and black at 235 and
// 16, grey's chroma at 128, and full-range pure blue's Cb at the top.
TEST(YuvRows, KnownColoursLandOnTheirCodes)
{
    const struct {
        bool fullRange;
        std::uint8_t b, g, r;
        int y, cb, cr;
    } cases[] = {
        {false, 255, 255, 255, 235, 128, 128},
        {false, 0, 0, 0, 16, 128, 128},
        {true, 128, 128, 128, 128, 128, 128},
        {true, 255, 0, 0, 18, 255, 116},
    };
    for (const auto& c : cases) {
        constexpr int width = 64;
        std::vector<std::uint8_t> pixels(4 * width);
        for (int x = 0; x < width; ++x) {
            pixels[size_t(4 * x)] = c.b;
            pixels[size_t(4 * x + 1)] = c.g;
            pixels[size_t(4 * x + 2)] = c.r;
            pixels[size_t(4 * x + 3)] = 255;
        }
        std::vector<std::uint8_t> y(2 * width), cb(width / 2), cr(width / 2);
        bgraRowsToYuv420(pixels.data(), pixels.data(), y.data(), y.data() + width, cb.data(),
                         cr.data(), width, yuvWeightsOf(ColorStandard::bt709, c.fullRange));
        EXPECT_EQ(y.front(), c.y);
        EXPECT_EQ(y.back(), c.y);
        EXPECT_EQ(cb.back(), c.cb);
        EXPECT_EQ(cr.back(), c.cr);
    }
}

// Laying premultiplied pixels over the planes gives what converting the pixels laid over the
// picture gives: clear pixels leave the planes' bytes as they are, opaque ones replace them
// with their own conversion exactly, and translucent ones come within two codes of mixing
// first (which rounds the mixed pixels before converting them).
TEST(YuvRows, PixelsLaidOverThePlanesMixAsBeforeConverting)
{
    constexpr int width = 66;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const bool fullRange : {false, true}) {
        SCOPED_TRACE(fullRange);
        const YuvWeights w = yuvWeightsOf(ColorStandard::bt709, fullRange);
        // The picture beneath, in pixels and in planes.
        std::vector<std::uint8_t> under(size_t(8 * width));
        for (size_t i = 0; i < under.size(); ++i)
            under[i] = i % 4 == 3 ? 255 : std::uint8_t(byte(random));
        const auto planesOf = [&](const std::vector<std::uint8_t>& pixels) {
            std::vector<std::uint8_t> out(size_t(3 * width));
            std::uint8_t* y = out.data();
            bgraRowsToYuv420Plain(pixels.data(), pixels.data() + 4 * width, y, y + width,
                                  y + 2 * width, y + 2 * width + width / 2, width, w);
            return out;
        };
        const auto laidOver = [&](const std::vector<std::uint8_t>& over) {
            std::vector<std::uint8_t> out = planesOf(under);
            std::uint8_t* y = out.data();
            premultipliedRowsOverYuv420(over.data(), over.data() + 4 * width, y, y + width,
                                        y + 2 * width, y + 2 * width + width / 2, width, w);
            return out;
        };
        const std::vector<std::uint8_t> clear(under.size(), 0);
        EXPECT_EQ(laidOver(clear), planesOf(under));

        std::vector<std::uint8_t> opaque(under.size());
        for (size_t i = 0; i < opaque.size(); ++i)
            opaque[i] = i % 4 == 3 ? 255 : std::uint8_t(byte(random));
        EXPECT_EQ(laidOver(opaque), planesOf(opaque));

        // Premultiplied pixels of every alpha, one to each 2×2 block (the planes know the
        // colour beneath a block only as one chroma), and the same laid over the picture in
        // pixels.
        std::vector<int> alphas(size_t(width / 2));
        for (int& alpha : alphas)
            alpha = byte(random);
        std::vector<std::uint8_t> translucent(under.size()), mixed(under.size());
        for (size_t p = 0; p < under.size(); p += 4) {
            const int alpha = alphas[(p / 4) % size_t(width) / 2];
            translucent[p + 3] = std::uint8_t(alpha);
            mixed[p + 3] = 255;
            for (size_t c = 0; c < 3; ++c) {
                translucent[p + c] = std::uint8_t(byte(random) * alpha / 255);
                mixed[p + c] = std::uint8_t(
                    std::lround(translucent[p + c] + under[p + c] * (255 - alpha) / 255.0));
            }
        }
        const std::vector<std::uint8_t> got = laidOver(translucent);
        const std::vector<std::uint8_t> want = planesOf(mixed);
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_LE(std::abs(int(got[i]) - int(want[i])), 2) << "byte " << i;
    }
}
