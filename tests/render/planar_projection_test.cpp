#include "render/compositor/planar_projection.h"

#include "support/vector_level_test.h"

#include <gtest/gtest.h>

#include <QPolygonF>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

using namespace frambolt;
using namespace frambolt::detail;

namespace {

// SourcePlanes of a picture of `size`, random samples, each row padded past its end as decoders pad
// theirs.
struct SourcePlanes {
    std::vector<std::uint8_t> y, cb, cr;
    PlanarPicture picture;

    explicit SourcePlanes(QSize size, unsigned seed = 3)
    {
        std::mt19937 random(seed);
        const int chromaWidth = (size.width() + 1) / 2;
        const int chromaHeight = (size.height() + 1) / 2;
        const int lumaStride = size.width() + 32;
        const int chromaStride = chromaWidth + 32;
        y.resize(size_t(lumaStride) * size_t(size.height()));
        cb.resize(size_t(chromaStride) * size_t(chromaHeight));
        cr.resize(cb.size());
        for (auto* plane : {&y, &cb, &cr})
            for (auto& sample : *plane)
                sample = std::uint8_t(random());
        picture.planes = {y.data(), cb.data(), cr.data()};
        picture.strides = {lumaStride, chromaStride, chromaStride};
        picture.size = size;
    }
};

struct TargetPlanes {
    std::vector<std::uint8_t> y, cb, cr;
    PlanarTarget planes;

    explicit TargetPlanes(QSize size)
    {
        const int chromaWidth = (size.width() + 1) / 2;
        y.assign(size_t(size.width()) * size_t(size.height()), 0);
        cb.assign(size_t(chromaWidth) * size_t((size.height() + 1) / 2), 0);
        cr.assign(cb.size(), 0);
        planes.planes = {y.data(), cb.data(), cr.data()};
        planes.strides = {size.width(), chromaWidth, chromaWidth};
        planes.size = size;
    }
};

QTransform planarQuadTransform(QSize picture, const QPolygonF& quad)
{
    QTransform transform;
    const QPolygonF corners(QRectF(QPointF(0, 0), QSizeF(picture)));
    EXPECT_TRUE(QTransform::quadToQuad(corners.first(4), quad, transform));
    return transform;
}

} // namespace

class PlanarProjectionPaths : public test::VectorLevelTest {};
FRAMBOLT_VECTOR_LEVELS(PlanarProjectionPaths);

// The vector rows give the plain rows' bytes for every kind of group: neighbours within sixteen
// columns of one pair of rows and of two neighbouring pairs (magnified, tilted a little), those
// further apart (shrunk, turned steeply), and positions clamped beyond every edge, where the
// last column and row are read; also two planes sampled at once.
TEST_P(PlanarProjectionPaths, VectorRowsGiveThePlainRowsBytes)
{
    const ScopedCpuLevel level(GetParam());
    const SourcePlanes source(QSize(203, 97));
    const PlaneView plane{source.picture.planes[0], source.picture.strides[0], 203, 97};
    // Another plane of that size, rows laid out otherwise.
    const SourcePlanes more(QSize(203, 97), 5);
    const PlaneView other{more.picture.planes[0], more.picture.strides[0] - 16, 203, 97};
    const struct {
        const char* name;
        double x, y, stepX, stepY; // in samples
    } runs[] = {
        {"magnified, level", 3.3, 10.6, 0.667, 0.0},
        {"magnified, tilted across rows", 5.1, 20.9, 0.6, 0.07},
        {"shrunk", 0.2, 40.5, 2.4, 0.01},
        {"turned steeply", 80.0, 2.0, 0.3, 0.9},
        {"beyond the left and top edges", -30.0, -4.0, 0.5, 0.02},
        {"onto the last column and row", 150.0, 95.7, 0.8, 0.01},
        {"beyond the right and bottom edges", 190.0, 120.0, 1.1, 0.3},
    };
    int kinds[2] = {}; // far and near groups met
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        for (const int count : {16, 37, 200}) {
            std::vector<SampleStep> steps;
            for (int first = 0; first < count; first += 16) {
                const double x = run.x + first * run.stepX;
                const double y = run.y + first * run.stepY;
                steps.push_back({std::int32_t(x * 65536), std::int32_t(y * 65536),
                                 std::int32_t(run.stepX * 65536), std::int32_t(run.stepY * 65536)});
            }
            std::vector<std::uint8_t> plain(size_t(count), 1), vector(size_t(count), 2);
            samplePlaneRowPlain(plane, steps.data(), count, plain.data());
            ASSERT_TRUE(samplePlaneRowVector(plane, steps.data(), count, vector.data()));
            ASSERT_EQ(vector, plain) << count << " samples";
            // The groups' kinds worked out beforehand, as rows drawn again take them.
            std::vector<std::uint8_t> near(steps.size());
            nearGroups(plane, steps.data(), count, near.data());
            for (int g = 0; g < count / 16; ++g)
                ++kinds[near[size_t(g)] != 0];
            std::fill(vector.begin(), vector.end(), 6);
            ASSERT_TRUE(
                samplePlaneRowVector(plane, steps.data(), count, vector.data(), near.data()));
            ASSERT_EQ(vector, plain) << count << " samples, kinds given";
            // Two planes at the same positions at once, as the chroma planes are sampled.
            std::vector<std::uint8_t> secondPlain(size_t(count), 3), secondVector(size_t(count), 4);
            samplePlaneRowPlain(other, steps.data(), count, secondPlain.data());
            std::fill(vector.begin(), vector.end(), 5);
            ASSERT_TRUE(samplePlanePairRowVector(plane, other, steps.data(), count, vector.data(),
                                                 secondVector.data()));
            ASSERT_EQ(vector, plain) << count << " samples, first of two";
            ASSERT_EQ(secondVector, secondPlain) << count << " samples, second of two";
            std::fill(vector.begin(), vector.end(), 7);
            std::fill(secondVector.begin(), secondVector.end(), 8);
            ASSERT_TRUE(samplePlanePairRowVector(plane, other, steps.data(), count, vector.data(),
                                                 secondVector.data(), near.data()));
            ASSERT_EQ(vector, plain) << count << " samples, first of two, kinds given";
            ASSERT_EQ(secondVector, secondPlain) << count << " samples, second of two, kinds given";
        }
    }
    EXPECT_GT(kinds[0], 0) << "far groups";
    EXPECT_GT(kinds[1], 0) << "near groups";
}

// Whole pictures drawn at this level give the plain level's planes: magnified and tilted (the
// usual window), shrunk, of sizes that leave partial groups and odd chroma planes, and far
// beyond the picture.
TEST_P(PlanarProjectionPaths, DrawnPlanesEqualThePlainOnes)
{
    const struct {
        const char* name;
        QSize picture, target;
        QPolygonF quad; // where the picture's corners land in the target
    } cases[] = {
        {"magnified, tilted",
         {320, 180},
         {640, 360},
         {{-20, -15}, {650, 10}, {630, 370}, {5, 350}}},
        {"shrunk", {640, 360}, {202, 114}, {{0, 0}, {202, 0}, {202, 114}, {0, 114}}},
        {"odd sizes, turned", {99, 61}, {157, 83}, {{30, -10}, {160, 20}, {120, 90}, {-5, 60}}},
        // A picture a quarter of a pixel wide: the target's edges map tens of thousands of
        // samples beyond it on every side, past what 16.16 positions hold unless kept within
        // reach of the picture.
        {"a tiny picture, positions beyond reach",
         {64, 36},
         {403, 203},
         {{200, 100}, {200.25, 100}, {200.25, 100.25}, {200, 100.25}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SourcePlanes source(c.picture, 11);
        const QTransform transform = planarQuadTransform(c.picture, c.quad);
        const auto draw = [&] {
            TargetPlanes target(c.target);
            EXPECT_TRUE(drawPlanarProjection(source.picture, transform, target.planes));
            return std::array{target.y, target.cb, target.cr};
        };
        const auto plain = atLevel(CpuLevel::plain, draw);
        const auto vector = atLevel(GetParam(), draw);
        EXPECT_EQ(vector[0], plain[0]) << "luma";
        EXPECT_EQ(vector[1], plain[1]) << "Cb";
        EXPECT_EQ(vector[2], plain[2]) << "Cr";
    }
}

// Steps kept from one drawing to the next give what a drawing without them gives, for the same
// window again (new pictures in it), after the window moves a little, and after the
// picture or the target changes size under the same transform.
TEST_P(PlanarProjectionPaths, KeptRowStepsDrawWhatFreshOnesDraw)
{
    const ScopedCpuLevel level(GetParam());
    const QPolygonF window{{-20, -15}, {650, 10}, {630, 370}, {5, 350}};
    const QTransform tilted = planarQuadTransform({320, 180}, window);
    const QTransform nudged = tilted * QTransform::fromTranslate(0.1, 0);
    const struct {
        const char* name;
        QSize picture, target;
        QTransform transform;
        unsigned seed;
    } draws[] = {
        {"first", {320, 180}, {640, 360}, tilted, 1},
        {"the same window, another picture", {320, 180}, {640, 360}, tilted, 2},
        {"the window moved a tenth of a pixel", {320, 180}, {640, 360}, nudged, 3},
        {"a larger picture", {330, 190}, {640, 360}, nudged, 4},
        {"a smaller target", {330, 190}, {600, 340}, nudged, 5},
        {"back to the first", {320, 180}, {640, 360}, tilted, 6},
    };
    PlanarProjectionSteps kept;
    for (const auto& d : draws) {
        SCOPED_TRACE(d.name);
        const SourcePlanes source(d.picture, d.seed);
        TargetPlanes fresh(d.target), reused(d.target);
        ASSERT_TRUE(drawPlanarProjection(source.picture, d.transform, fresh.planes));
        ASSERT_TRUE(drawPlanarProjection(source.picture, d.transform, reused.planes, &kept));
        EXPECT_EQ(reused.y, fresh.y) << "luma";
        EXPECT_EQ(reused.cb, fresh.cb) << "Cb";
        EXPECT_EQ(reused.cr, fresh.cr) << "Cr";
    }
}

// Only the vector levels count as fast: at the plain level the export keeps to pixels.
TEST_P(PlanarProjectionPaths, IsFastAtEveryVectorLevelOnly)
{
    EXPECT_TRUE(atLevel(GetParam(), planarProjectionIsFast));
    EXPECT_FALSE(atLevel(CpuLevel::plain, planarProjectionIsFast));
}

// A picture laid onto a target of its own size unmoved gives back its planes, sample for
// sample; moved by whole samples, the same samples one place on, the edge repeated.
TEST(PlanarProjection, AnUnmovedPictureGivesBackItsPlanes)
{
    const QSize size(64, 36);
    const SourcePlanes source(size);
    for (const int shift : {0, 2}) {
        SCOPED_TRACE(shift);
        TargetPlanes target(size);
        ASSERT_TRUE(drawPlanarProjection(source.picture, QTransform::fromTranslate(-shift, -shift),
                                         target.planes));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int sx = std::min(x + shift, size.width() - 1);
                const int sy = std::min(y + shift, size.height() - 1);
                ASSERT_EQ(target.y[size_t(y * size.width() + x)],
                          source.y[size_t(sy * source.picture.strides[0] + sx)])
                    << x << "," << y;
            }
        const int half = shift / 2;
        for (int y = 0; y < size.height() / 2; ++y)
            for (int x = 0; x < size.width() / 2; ++x) {
                const int sx = std::min(x + half, size.width() / 2 - 1);
                const int sy = std::min(y + half, size.height() / 2 - 1);
                const size_t at = size_t(sy * source.picture.strides[1] + sx);
                ASSERT_EQ(target.cb[size_t(y * size.width() / 2 + x)], source.cb[at]);
                ASSERT_EQ(target.cr[size_t(y * size.width() / 2 + x)], source.cr[at]);
            }
    }
}

// A flat plane stays flat however the picture is tilted, and each plane keeps its own value:
// chroma is read from chroma, at the place its block's centre maps to.
TEST(PlanarProjection, FlatPlanesStayFlatUnderATilt)
{
    const QSize size(320, 180);
    SourcePlanes source(size);
    std::fill(source.y.begin(), source.y.end(), 90);
    std::fill(source.cb.begin(), source.cb.end(), 60);
    std::fill(source.cr.begin(), source.cr.end(), 200);
    TargetPlanes target(size);
    const QTransform tilt =
        planarQuadTransform(size, QPolygonF{{-40, -30}, {360, -10}, {350, 200}, {-20, 215}});
    ASSERT_TRUE(drawPlanarProjection(source.picture, tilt, target.planes));
    EXPECT_EQ(*std::min_element(target.y.begin(), target.y.end()), 90);
    EXPECT_EQ(*std::max_element(target.y.begin(), target.y.end()), 90);
    EXPECT_EQ(*std::min_element(target.cb.begin(), target.cb.end()), 60);
    EXPECT_EQ(*std::max_element(target.cr.begin(), target.cr.end()), 200);
}

// A picture whose plane leaves an edge of the target behind the eye, a transform that cannot
// be inverted and a picture too small to sample are refused, and nothing is drawn.
TEST(PlanarProjection, RefusesWhatItCannotDraw)
{
    const SourcePlanes source(QSize(64, 36));
    TargetPlanes target(QSize(64, 36));
    QTransform behind(1, 0, -0.05, 0, 1, 0, 0, 0, 1); // w reaches 0 within the target
    EXPECT_FALSE(drawPlanarProjection(source.picture, behind.inverted(), target.planes));
    EXPECT_FALSE(drawPlanarProjection(source.picture, QTransform(0, 0, 0, 0, 0, 0), target.planes));
    const SourcePlanes tiny(QSize(2, 2));
    EXPECT_FALSE(drawPlanarProjection(tiny.picture, QTransform(), target.planes));
    EXPECT_EQ(*std::max_element(target.y.begin(), target.y.end()), 0);
}
