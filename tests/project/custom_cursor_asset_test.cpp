/*
 * Imports cursor pictures into the shared media library and checks which files are refused, with
 * which code, and where accepted ones end up. The fixture works in a temporary home: it writes
 * source files to a folder outside the library, and the tests then look into the library's images
 * folder. Refusals about the picked file carry a feature error with a number, while file system
 * failures are passed on as their own cause.
 */
#include "project/custom_cursor_asset.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace frambolt {
namespace {

// Encodes a small translucent picture in memory. The tests use it whole, cut short and padded.
QByteArray pngBytes()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class CustomCursorAssetTest : public test::TempHomeTest {
protected:
    // Writes `bytes` to a file outside the media library and returns its URL.
    QUrl write(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.filePath(QStringLiteral("picked/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(path);
    }
    // A loadable PNG of exactly `size` bytes: a real picture followed by padding that image
    // loaders ignore after its end chunk.
    QUrl paddedPng(const QString& name, qint64 size)
    {
        QByteArray bytes = pngBytes();
        // The size asked for must not be below that of the picture itself. The callers ask for the
        // limit or one byte more, far above what this small picture needs.
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        return write(name, bytes);
    }
    QString imagesFolder() const
    {
        return FileSystem::framboltMediaDirectory(FramboltMediaFolder::images)->toLocalFile();
    }
};

// Reduces a result to one number for the table below: nothing for a successful import, -1 for an
// error without a feature error, otherwise its code. The table expects only 1 to 4, so both other
// outcomes fail the comparison.
std::optional<int> codeOf(const std::expected<QUrl, CustomCursorAssetImportError>& result)
{
    if (result)
        return std::nullopt;
    const auto feature = result.error().featureError();
    if (!feature)
        return -1;
    // Checked along the way, so that each refusal in the table is also tested for its domain and
    // for a message that matches the description.
    EXPECT_EQ(feature->domain, "Frambolt.Cursor");
    EXPECT_EQ(feature->message, result.error().description());
    return feature->code;
}

TEST_F(CustomCursorAssetTest, ChecksRunInOrderAndTheFirstRefusalIsReported)
{
    const QByteArray png = pngBytes();
    // Code 1 stands for a name of an unaccepted kind, 2 for a missing file, 3 for one that is too
    // large and 4 for contents that do not load. Files with two faults show the order:
    // huge-text.png has 12,582,912 bytes against a limit of 10,485,760 and is no picture either,
    // yet it must give 3 and not 4.
    const struct {
        QUrl url;
        int code;
    } cases[] = {
        {write("notes.txt", "plain text"), 1},
        {write("picture.webp", png), 1}, // loads, but is not an accepted kind
        {write("noextension", png), 1},
        {QUrl::fromLocalFile(home.filePath("missing.png")), 2},
        {paddedPng("big.png", customCursorAssetMaximumBytes + 1), 3},
        {write("huge-text.png", QByteArray(12 * 1024 * 1024, 'x')), 3}, // size before contents
        {write("truncated.png", png.left(png.size() / 2)), 4},
        {write("header-only.png", png.left(16)), 4},
        {write("text.gif", "GIF? no"), 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codeOf(CustomCursorAssets::importCustomCursorAssetIntoSharedLibrary(c.url)),
                  c.code)
            << c.url.toLocalFile().toStdString();
    }
    // Nothing was written for any refusal.
    EXPECT_TRUE(QDir(imagesFolder()).isEmpty());
}

TEST_F(CustomCursorAssetTest, AFileOfExactlyTheLimitIsImported)
{
    const QUrl source = paddedPng("limit.png", customCursorAssetMaximumBytes);
    // Ten times 1024 times 1024 bytes. The limit itself is still allowed; one byte more is refused
    // with code 3 in the test above.
    ASSERT_EQ(QFileInfo(source.toLocalFile()).size(), 10'485'760);
    const auto imported = CustomCursorAssets::importCustomCursorAssetIntoSharedLibrary(source);
    ASSERT_TRUE(imported) << imported.error().description().toStdString();
    EXPECT_EQ(imported->toLocalFile(), imagesFolder() + "/limit.png");
    EXPECT_EQ(QFileInfo(imported->toLocalFile()).size(), 10'485'760);
    EXPECT_TRUE(QFile::exists(source.toLocalFile())) << "the original stays";
}

TEST_F(CustomCursorAssetTest, EachAcceptedKindIsImported)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPEG"));
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">)"
                           R"(<path d="M2 2 L28 16 L14 18 L10 30 Z" fill="black"/></svg>)";
    // Covers both spellings of the JPEG suffix and an upper-case name, as the kind must be
    // recognised regardless of case.
    for (const QUrl& url : {write("photo.jpeg", jpeg), write("PHOTO.JPG", jpeg),
                            write("pointer.svg", svg), write("arrow.png", pngBytes())}) {
        const auto imported = CustomCursorAssets::importCustomCursorAssetIntoSharedLibrary(url);
        EXPECT_TRUE(imported) << url.toLocalFile().toStdString() << ": "
                              << imported.error().description().toStdString();
    }
}

TEST_F(CustomCursorAssetTest, ASecondFileOfTheSameNameGetsANumberedCopy)
{
    const QUrl first = write("arrow.png", pngBytes());
    const auto one = CustomCursorAssets::importCustomCursorAssetIntoSharedLibrary(first);
    ASSERT_TRUE(one);
    QDir().mkpath(home.filePath("elsewhere"));
    // Same name and same bytes in another folder. The import still has to make a second copy, so
    // equal contents are not merged.
    ASSERT_TRUE(QFile::copy(first.toLocalFile(), home.filePath("elsewhere/arrow.png")));
    // The detour through the parent folder must not affect the name of the copy, which comes from
    // the last part of the path.
    const auto two = CustomCursorAssets::importCustomCursorAssetIntoSharedLibrary(
        QUrl::fromLocalFile(home.filePath("elsewhere/../elsewhere/arrow.png")));
    ASSERT_TRUE(two);
    EXPECT_EQ(one->toLocalFile(), imagesFolder() + "/arrow.png");
    EXPECT_EQ(two->toLocalFile(), imagesFolder() + "/arrow-2.png");
}

TEST_F(CustomCursorAssetTest, AFileAlreadyInTheLibraryIsNotCopied)
{
    // Uses the videos folder on purpose: a file counts as being in the library in any of its
    // folders checked here, not just in the one for images.
    const QString videos =
        FileSystem::framboltMediaDirectory(FramboltMediaFolder::videos)->toLocalFile();
    QFile file(videos + "/pointer.png");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngBytes());
    // Writes out buffered bytes, so that the import sees the complete picture.
    file.close();
    const auto imported = CustomCursorAssets::importCustomCursorAssetIntoSharedLibrary(
        QUrl::fromLocalFile(videos + "/pointer.png"));
    ASSERT_TRUE(imported);
    // Resolved where it is: it exists there, so the reference stands.
    EXPECT_EQ(imported->toLocalFile(), videos + "/pointer.png");
    EXPECT_TRUE(QDir(imagesFolder()).isEmpty());
}

TEST_F(CustomCursorAssetTest, AFolderFailureIsPassedOn)
{
    // Asked for first, because imagesFolder() dereferences its result and the folder can no longer
    // be provided once the blocking file is in place.
    const QString images = imagesFolder();
    ASSERT_TRUE(QDir(images).removeRecursively());
    QFile blocker(images); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto imported = CustomCursorAssets::importCustomCursorAssetIntoSharedLibrary(
        write("arrow.png", pngBytes()));
    ASSERT_FALSE(imported);
    // The cause holds one of several error types; get_if gives null for a different one, which the
    // next check catches before the code is read.
    const auto* error = std::get_if<FileSystemError>(&imported.error().cause);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, FileSystemError::Code::createFolderFailed);
    // The picked file was fine, so no numbered refusal may be reported; codeOf would give -1 for
    // this error.
    EXPECT_FALSE(imported.error().featureError());
}

TEST(CustomCursorAssetTypes, AcceptedKinds)
{
    QStringList names;
    for (const QMimeType& type : CustomCursorAssets::customAssetContentTypes())
        names << type.name();
    // The order is compared too, not only the set of names.
    EXPECT_EQ(names, QStringList({"image/png", "image/svg+xml", "image/jpeg", "image/gif"}));
    EXPECT_FALSE(CustomCursorAssets::supportsCustomAsset(std::nullopt));
    // Without a suffix the name gives no kind.
    EXPECT_FALSE(CustomCursorAssets::cursorAssetContentType(QUrl::fromLocalFile("/x/file")));
    // No such file is created here, so the kind must come from the name alone, and upper case must
    // not matter.
    EXPECT_EQ(CustomCursorAssets::cursorAssetContentType(QUrl::fromLocalFile("/x/a.JPEG"))->name(),
              "image/jpeg");
    EXPECT_FALSE(CustomCursorAssets::cursorAssetFileSizeInBytes(QUrl::fromLocalFile("/x/a.png")));
}

} // namespace
} // namespace frambolt
