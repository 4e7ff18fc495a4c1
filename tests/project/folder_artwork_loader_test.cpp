/*
 * Checks which images are loaded from a folder, in what order, and which of several candidate
 * folders is used. Each fixture image gets its own width, so comparing a list of widths shows both
 * the selection and the order.
 */
#include "project/folder_artwork_loader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace frambolt {
namespace {

// Each image's width tells which file it came from.
void writeImage(const QString& path, int width, const char* format)
{
    QImage image(width, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

// Reduces loaded images to their widths, in order, so a mismatch prints as plain numbers.
std::vector<int> widths(const std::vector<QImage>& images)
{
    std::vector<int> out;
    for (const QImage& image : images)
        out.push_back(image.width());
    return out;
}

TEST(FolderArtworkLoaderTest, LoadsImagesInFileManagerOrder)
{
    QTemporaryDir dir;
    // Numbers sort by value, so 2 comes before 10, and case is ignored, so B3.PNG (33) comes
    // before b20.png (40).
    writeImage(dir.filePath("2.png"), 2, "PNG");
    writeImage(dir.filePath("10.png"), 10, "PNG");
    writeImage(dir.filePath("1.jpg"), 1, "JPG");
    writeImage(dir.filePath("B3.PNG"), 33, "PNG");
    writeImage(dir.filePath("b20.png"), 40, "PNG");
    writeImage(dir.filePath(".hidden.png"), 99, "PNG");
    writeImage(dir.filePath("shot.bmp"), 98, "BMP"); // not an artwork extension
    // A folder with an image extension must not be taken for an image.
    QDir(dir.path()).mkpath("sub.png");
    // This has a valid extension but no image data; it is skipped without stopping the rest.
    QFile broken(dir.filePath("3.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();

    EXPECT_EQ(widths(FolderArtworkLoader::loadImages(QUrl::fromLocalFile(dir.path()))),
              (std::vector<int>{1, 2, 10, 33, 40}));
}

TEST(FolderArtworkLoaderTest, TakesTheFirstCandidateThatYieldsImages)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("empty");
    QFile text(dir.filePath("empty/readme.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    QDir(dir.path()).mkpath("second");
    writeImage(dir.filePath("second/a.png"), 5, "PNG");
    QDir(dir.path()).mkpath("third");
    writeImage(dir.filePath("third/a.png"), 7, "PNG");

    const std::vector<QUrl> candidates = {
        QUrl::fromLocalFile(dir.filePath("missing")), QUrl::fromLocalFile(dir.filePath("empty")),
        QUrl::fromLocalFile(dir.filePath("second")), QUrl::fromLocalFile(dir.filePath("third"))};
    // The missing folder and the one holding only text yield nothing, so the search moves on to
    // second. Third is not added to it.
    EXPECT_EQ(widths(FolderArtworkLoader::loadImages(candidates)), std::vector<int>{5});
    EXPECT_TRUE(FolderArtworkLoader::loadImages(std::vector<QUrl>{}).empty());
}

} // namespace
} // namespace frambolt
