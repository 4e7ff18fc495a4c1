#include "render/publish/cover_sheet_picture_cache.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

QImage gradientPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 90));
    return image;
}

int sampledChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); y += 7)
        for (int x = 0; x < a.width(); x += 7) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

class CoverSheetPictureCacheTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QImage& image)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(CoverSheetPictureCacheTest, PicturesComeAtTheirTileSizeAndDrawTheSameSheet)
{
    const QImage wide = gradientPicture({1600, 900});
    const QImage tall = gradientPicture({300, 700});
    const QString widePath = write("wide.png", wide);
    const QString tallPath = write("tall.png", tall);
    const QString broken = folder.filePath("broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    CoverSheetPictureCache cache;
    const std::vector<std::pair<QString, QString>> files{
        {widePath, "Window Frame"}, {broken, "Background"}, {tallPath, "Reference 1"}};
    const auto pictures = cache.pictures(files);
    ASSERT_EQ(pictures.size(), 3u);
    // The undecodable file stays in its place as a null picture, and the two readable ones
    // are the first and second tile of two.
    EXPECT_TRUE(pictures[1].image.isNull());
    EXPECT_EQ(pictures[1].title, "Background");
    EXPECT_EQ(pictures[0].image.size(), coverSheetPictureSize(wide.size(), 0, 2));
    EXPECT_EQ(pictures[2].image.size(), coverSheetPictureSize(tall.size(), 1, 2));

    // Drawn from the cached pictures or from the full-size ones, the sheet is the same.
    const QImage cached = coverReferenceSheetImage(pictures);
    const QImage scaledWhileDrawn =
        coverReferenceSheetImage({{wide, "Window Frame"}, {tall, "Reference 1"}});
    ASSERT_EQ(cached.size(), scaledWhileDrawn.size());
    EXPECT_LE(sampledChannelDifference(cached, scaledWhileDrawn), 24);

    // A second sheet of the same files hands out the same scaled pictures.
    const auto again = cache.pictures(files);
    EXPECT_EQ(again[0].image.cacheKey(), pictures[0].image.cacheKey());

    // A file replaced by another picture is read again.
    const QImage square = gradientPicture({500, 500});
    QFile::remove(widePath);
    write("wide.png", square);
    const auto changed = cache.pictures(files);
    EXPECT_EQ(changed[0].image.size(), coverSheetPictureSize(square.size(), 0, 2));

    // With one readable picture the sheet is that picture, so it comes at its own size.
    const auto lone = cache.pictures({{tallPath, "Reference 1"}, {broken, "Background"}});
    EXPECT_EQ(lone[0].image.size(), tall.size());
    EXPECT_EQ(coverReferenceSheetImage(lone).size(), tall.size());
}

} // namespace
} // namespace frambolt
