// YUV 4:2:0 pictures as cameras hand them out: recycled memory, their 32-bit pixels and the
// encoder taking them, in every colour standard and range they come in.
#include "media/planar_picture_pool.h"

#include "media/encoder.h"
#include "media/frame_reader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

using namespace frambolt;

namespace {

const std::array<QColor, 4> kQuadrantColours{QColor(255, 0, 0), QColor(0, 160, 255),
                                             QColor(255, 255, 255), QColor(30, 30, 30)};

// A picture with one colour in each quadrant.
PlanarPicture quadrants(PlanarPicturePool& pool)
{
    auto picture = pool.take();
    if (!picture) {
        ADD_FAILURE() << "no picture";
        return {};
    }
    const QSize half = pool.size() / 2;
    for (int q = 0; q < 4; ++q)
        fillPlanarRect(picture->target,
                       QRect(QPoint(q % 2 * half.width(), q / 2 * half.height()), half),
                       kQuadrantColours[size_t(q)]);
    return picture->picture;
}

void expectQuadrants(const QImage& image, int tolerance)
{
    ASSERT_FALSE(image.isNull());
    for (int q = 0; q < 4; ++q) {
        const QColor want = kQuadrantColours[size_t(q)];
        const QColor got = image.pixelColor((q % 2 * 2 + 1) * image.width() / 4,
                                            (q / 2 * 2 + 1) * image.height() / 4);
        EXPECT_NEAR(got.red(), want.red(), tolerance) << "quadrant " << q;
        EXPECT_NEAR(got.green(), want.green(), tolerance) << "quadrant " << q;
        EXPECT_NEAR(got.blue(), want.blue(), tolerance) << "quadrant " << q;
    }
}

} // namespace

TEST(PlanarPicturePool, GivesReleasedMemoryBackAndOutlivesItsPictures)
{
    auto pool = std::make_unique<PlanarPicturePool>(QSize(64, 36), YuvColours{});
    const std::uint8_t* first = nullptr;
    {
        auto picture = pool->take();
        ASSERT_TRUE(picture);
        first = picture->picture.planes[0];
        EXPECT_EQ(picture->target.planes[0], first);
        EXPECT_GE(picture->target.strides[0], 64);
        EXPECT_GE(picture->target.strides[1], 32);
    }
    auto again = pool->take();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->picture.planes[0], first) << "the released memory is used again";
    auto other = pool->take();
    ASSERT_TRUE(other);
    EXPECT_NE(other->picture.planes[0], first) << "memory still held is not handed out twice";

    // A picture still held when the pool goes keeps its memory and its pixels.
    fillPlanarRect(other->target, QRect(0, 0, 64, 36), Qt::white);
    PlanarPicture kept = other->picture;
    other.reset();
    again.reset();
    pool.reset();
    const QImage image = kept.image();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_FALSE(PlanarPicturePool(QSize(), YuvColours{}).take());
}

// A camera's pictures come in its own colours; the preview's pixels and the recording show the
// same colours whether the encoder takes the planes as they are or has to convert them.
TEST(PlanarPicturePool, PicturesKeepTheirColoursInPixelsAndInTheEncoder)
{
    const struct {
        YuvColours colours;
        QSize size;
    } cases[] = {
        {{ColorStandard::bt709, false}, {128, 72}}, // as the encoder takes them
        {{ColorStandard::bt601, true}, {128, 72}},  // a motion JPEG camera's
        {{ColorStandard::bt601, false}, {128, 72}}, // a YUYV camera's
        {{ColorStandard::bt709, false}, {160, 90}}, // another size: scaled
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "standard " << int(c.colours.standard) << " full "
                                        << c.colours.fullRange << " width " << c.size.width());
        PlanarPicturePool pool(c.size, c.colours);
        const PlanarPicture picture = quadrants(pool);
        expectQuadrants(picture.image(), 4);
        const QImage small = planarPictureImage(picture, c.size / 2);
        EXPECT_EQ(small.size(), c.size / 2);
        expectQuadrants(small, 4);

        EncoderSettings settings;
        settings.path = dir.filePath("planes.mov");
        settings.container = ContainerFormat::mov;
        settings.video = VideoEncoderSettings{};
        settings.video->size = QSize(128, 72);
        settings.video->bitRate = 20'000'000;
        auto encoder = Encoder::create(settings);
        ASSERT_TRUE(encoder);
        for (int n = 0; n < 2; ++n)
            ASSERT_TRUE((*encoder)->appendVideoPlanes(picture, MediaTime::ofFrame(n, 30)));
        ASSERT_TRUE((*encoder)->finish());
        auto reader = FrameReader::open(settings.path);
        ASSERT_TRUE(reader);
        auto frame = (*reader)->nextFrame();
        ASSERT_TRUE(frame && *frame);
        expectQuadrants((*frame)->image, 8);
    }
}
