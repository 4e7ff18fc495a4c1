#pragma once

// Draws a decoded picture's YUV 4:2:0 planes through a projective transform straight into
// another picture's planes, for a window that fills the whole stage: no 32-bit pixels are made
// on either side. Luma is sampled bilinearly from the picture's luma; each chroma sample
// bilinearly from the picture's chroma at the point its 2×2 block's centre maps to. The
// picture's edge pixels are repeated beyond it.
//
// Thread contract: pure functions, callable from any thread.

#include "core/cpu_level.h"
#include "core/planar_picture.h"

#include <QTransform>

#include <cstdint>
#include <memory>

namespace frambolt {

namespace detail {
struct PlaneRowSteps;
}

// The sample steps of every row of the last projection drawn with it and which of their groups
// are near (detail::nearGroups), kept for the next one drawn through the same mapping between
// planes of the same sizes (a window that holds still frame after frame): its rows' positions
// are then not worked out again. 17 bytes for each sixteen target samples. Not
// thread-safe: one per drawing thread.
class PlanarProjectionSteps {
public:
    PlanarProjectionSteps();
    ~PlanarProjectionSteps();
    PlanarProjectionSteps(PlanarProjectionSteps&&) noexcept;
    PlanarProjectionSteps& operator=(PlanarProjectionSteps&&) noexcept;

    detail::PlaneRowSteps& luma() { return *m_luma; }
    detail::PlaneRowSteps& chroma() { return *m_chroma; }

private:
    std::unique_ptr<detail::PlaneRowSteps> m_luma;
    std::unique_ptr<detail::PlaneRowSteps> m_chroma;
};

// Fills every sample of `target` from `picture` mapped by `pictureToTarget` (picture pixels to
// target pixels). Returns false, drawing nothing, when the transform cannot be inverted, a
// corner of the target lies behind the eye, or either picture is smaller than 2×2. `steps`,
// when given, keeps the rows' sample steps for the next call (the same samples either way).
bool drawPlanarProjection(const PlanarPicture& picture, const QTransform& pictureToTarget,
                          const PlanarTarget& target, PlanarProjectionSteps* steps = nullptr);

// Whether planes are sampled with the vector unit at this process's level (cpuLevel(): AVX2 or
// AVX-512); at the plain level the planes' drawing is no quicker than drawing 32-bit pixels,
// and callers keep to that.
bool planarProjectionIsFast();

// The path the planes are sampled with at this process's level (AVX-512, AVX2 or plain).
CpuLevel planarProjectionPath();

namespace detail {

// One 8-bit plane (at least 2×2 samples).
struct PlaneView {
    const std::uint8_t* bits = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
};

// Sixteen samples of a row whose positions step linearly: sample i at the 16.16 position
// (x + i·stepX, y + i·stepY), pixel centres at whole numbers.
struct SampleStep {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t stepX = 0;
    std::int32_t stepY = 0;
};

// Whether each whole group of sixteen of a row of `count` samples (count / 16 of them) is
// near, 1, or not, 0: its samples and their neighbours lie inside a plane of this size within
// sixteen columns of one or two neighbouring pairs of rows, which the vector forms sample
// from loads of those columns, the others otherwise. Worked out once for rows drawn again.
void nearGroups(const PlaneView& plane, const SampleStep* steps, int count, std::uint8_t* out);

// `count` samples of one row into out[0…count): group g of sixteen from steps[g]. The plain
// form and the vector ones (AVX2, AVX-512, at cpuLevel()) give the same bytes; the vector
// one returns false, writing nothing, at the plain level. `near`, when given, is nearGroups()
// of these steps for a plane of this size, which the AVX2 form takes instead of finding it
// again.
void samplePlaneRowPlain(const PlaneView& plane, const SampleStep* steps, int count,
                         std::uint8_t* out);
bool samplePlaneRowVector(const PlaneView& plane, const SampleStep* steps, int count,
                          std::uint8_t* out, const std::uint8_t* near = nullptr);
// The vector rows of two planes of one size at the same positions at once (the chroma
// planes); false, writing nothing, where there are none.
bool samplePlanePairRowVector(const PlaneView& first, const PlaneView& second,
                              const SampleStep* steps, int count, std::uint8_t* firstOut,
                              std::uint8_t* secondOut, const std::uint8_t* near = nullptr);

} // namespace detail

} // namespace frambolt
