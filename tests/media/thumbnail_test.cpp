/*
 * Checks that video frames, JPEGs and HEIC pictures come back as thumbnails scaled to fit a
 * bounding size, and that readable pictures are recognised by content. Helpers build each fixture
 * in a temporary directory: a two-colour picture gives the pixel checks a known left and right,
 * and stamped video frames reveal which frame was picked. The HEIC test depends on an encoder
 * being installed and skips itself when its fixture cannot be made.
 */
#include "media/thumbnail.h"

#include "frame_stamp.h"

#include <libheif/heif.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace frambolt;

namespace {

// A landscape picture: red left half, blue right half.
QImage halves(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The temporary painter is destroyed at the end of this statement, so painting has finished
    // before the image is returned.
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    return image;
}

// A JPEG of `image` carrying an EXIF orientation tag.
QByteArray jpegWithOrientation(const QImage& image, quint16 orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    // Lengths are passed explicitly because these bytes contain zeros, at which a plain C string
    // would end.
    QByteArray tiff("II*\0\x08\0\0\0", 8);             // little-endian, IFD at 8
    tiff += QByteArray("\x01\0", 2);                   // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8); // Orientation, SHORT, count 1
    // The value field is four bytes wide and little-endian, so the orientation goes first and
    // zeros fill the rest. Only the low byte is kept, which is enough for the EXIF values 1 to 8.
    tiff += char(orientation & 0xFF);
    tiff += QByteArray("\0\0\0", 3);
    tiff += QByteArray(4, '\0'); // no next IFD
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // A JPEG segment length counts its own two bytes but not the marker. Here 6 bytes of header
    // plus 26 of TIFF data plus 2 give 34, stored high byte first.
    const int length = app1.size() + 2;
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += app1;
    // The segment goes right after the two-byte start-of-image marker, ahead of everything the
    // encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Returns false if no HEVC encoder is found or if encoding or writing fails; the image and encoder
// are released on either path.
bool writeHeic(const QString& path, const QImage& source)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ==
              heif_error_Ok;
    heif_image* image = nullptr;
    if (ok) {
        heif_image_create(source.width(), source.height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &image);
        heif_image_add_plane(image, heif_channel_interleaved, source.width(), source.height(), 8);
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
        // Rows are copied one at a time because either side may pad its rows: a 256-pixel row
        // holds 768 bytes of colour, while the stride can be larger.
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        ok = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code ==
                 heif_error_Ok &&
             heif_context_write_to_file(context, QFile::encodeName(path).constData()).code ==
                 heif_error_Ok;
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

} // namespace

TEST(Thumbnail, VideoStillAtATimeScaledToFit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mov");
    ASSERT_TRUE(frambolt::test::writeStampedClip(path, {640, 480}, 60, 30, false));
    auto still = mediaThumbnail(path, MediaTime(1, 1), QSize(320, 320));
    ASSERT_TRUE(still) << still.error().message.toStdString();
    // The tighter side decides the scale: 320/640 is 0.5 and 320/480 is about 0.67, so 0.5 applies
    // to both sides.
    EXPECT_EQ(still->size(), QSize(320, 240));
    EXPECT_EQ(still->format(), QImage::Format_ARGB32_Premultiplied);
    // One second into a 30 fps clip is frame 30, counting from 0.
    EXPECT_EQ(frambolt::test::readStamp(*still), 30);
    // A time far past the end of the two-second clip gives the last frame, 59, rather than an
    // error.
    auto last = videoThumbnail(path, MediaTime(99, 1), {});
    ASSERT_TRUE(last);
    EXPECT_EQ(frambolt::test::readStamp(*last), 59);
}

TEST(Thumbnail, ImagesAreTurnedUprightByTheirOrientation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpegWithOrientation(halves({400, 200}), 6)); // stored sideways: turn 90° clockwise
    // Closing flushes the buffered bytes, so the thumbnail reader finds the whole file.
    file.close();
    auto image = mediaThumbnail(path, MediaTime::zero(), QSize(100, 100));
    ASSERT_TRUE(image) << image.error().message.toStdString();
    // Turning comes before fitting: 400x200 becomes 200x400, then a quarter of that.
    EXPECT_EQ(image->size(), QSize(50, 100));
    // The stored left (red) half ends up on top.
    EXPECT_GT(qRed(image->pixel(25, 10)), 200);
    EXPECT_GT(qBlue(image->pixel(25, 90)), 200);
}

TEST(Thumbnail, HeicThroughLibheif)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.heic");
    if (!writeHeic(path, halves({256, 128})))
        GTEST_SKIP() << "libheif has no HEVC encoder here to make the fixture";
    auto image = mediaThumbnail(path, MediaTime::zero(), QSize(128, 128));
    ASSERT_TRUE(image) << image.error().message.toStdString();
    EXPECT_EQ(image->size(), QSize(128, 64));
    // The samples lie well away from the colour edge at x = 64, and the thresholds leave room for
    // lossy coding.
    EXPECT_GT(qRed(image->pixel(10, 32)), 180);
    EXPECT_GT(qBlue(image->pixel(118, 32)), 180);

    QFile broken(dir.filePath("broken.heic"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("ftypheic but nothing else");
    broken.close();
    EXPECT_FALSE(imageThumbnail(broken.fileName(), {}));
}

// Each picture format is told by its content whatever its name says; a name alone, a header
// cut short or a format without a reader here is not enough.
TEST(Thumbnail, ReadableImagesAreToldByTheirContent)
{
    QTemporaryDir dir;
    // The file closes as the lambda returns, so its bytes are on disk before the path is used.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const auto encoded = [](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(halves({32, 16}).save(&buffer, format)) << format;
        return bytes;
    };
    struct Case {
        QString name;
        QByteArray bytes;
        bool readable;
    };
    // Kept in a variable because the truncated case reuses its first four bytes, half of the PNG
    // signature.
    const QByteArray png = encoded("PNG");
    std::vector<Case> cases = {
        {"shot.png", png, true},
        {"shot.jpg", encoded("JPEG"), true},
        {"shot.bmp", encoded("BMP"), true},
        {"shot.gif", QByteArray("GIF89a\x01\0\x01\0\0\0\0;", 13), true},
        {"photo.png", encoded("JPEG"), true}, // a JPEG under a PNG name
        {"ppm.png", encoded("PPM"), true},    // a format only the readers themselves know
        {"notes.png", "this is text, not a picture", false},
        {"cut.png", png.left(4), false},
        {"empty.jpg", {}, false},
    };
    // WebP support comes from an optional Qt plugin, so this case is added only where no reader is
    // installed.
    if (!QImageReader::supportedImageFormats().contains("webp"))
        cases.push_back({"shot.webp", QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), false});
    for (const Case& c : cases)
        EXPECT_EQ(isReadableImage(write(c.name, c.bytes)), c.readable) << c.name.toStdString();
    EXPECT_FALSE(isReadableImage(dir.filePath("missing.png")));
}
