/*
 * Builds real folders of small pictures in a temporary home and checks how style pictures are
 * collected from them, ordered and then matched against a stored choice. The list from the first
 * step is the input of the second, so its order also decides the fallback.
 */
#include "editor/publish/cover/cover_styles.h"

#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace frambolt::test;

// The format is given explicitly because one of the files has no suffix to derive it from.
void writePicture(const QString& path)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

QStringList names(const std::vector<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& url : urls)
        out << url.fileName();
    return out;
}

TEST(CoverStyles, FoldersAreMergedOnceSortedByNameAndOnlyPicturesCount)
{
    TempHome home;
    QDir().mkpath(home.filePath("a"));
    QDir().mkpath(home.filePath("b/sub"));
    writePicture(home.filePath("a/Style2.png"));
    writePicture(home.filePath("a/style10.png"));
    writePicture(home.filePath("a/noextension"));
    writePicture(home.filePath("a/.hidden.png"));
    writePicture(home.filePath("b/sub/nested.png"));
    writePicture(home.filePath("b/Style2.png"));
    QFile text(home.filePath("a/notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    const QUrl a = QUrl::fromLocalFile(home.filePath("a"));
    // The same folder twice lists its files once; a missing folder adds nothing.
    const auto styles = bundledCoverStyleURLs({a, QUrl::fromLocalFile(home.filePath("b/sub/..")), a,
                                               QUrl::fromLocalFile(home.filePath("missing"))});
    // A file counts by its content, so the picture without a suffix is in and the text file is
    // out. Hidden and nested files are skipped. Sorting ignores case and compares character by
    // character, which puts style10 before Style2.
    EXPECT_EQ(names(styles),
              (QStringList{"noextension", "style10.png", "Style2.png", "Style2.png"}));
    // Equal names keep the folder order.
    EXPECT_TRUE(styles[2].toLocalFile().endsWith("/a/Style2.png"));
    EXPECT_TRUE(styles[3].toLocalFile().endsWith("/b/Style2.png"));

    // The folder x does not exist, so the stored path matches only if its ".." is resolved as
    // text.
    EXPECT_EQ(
        preferredCoverStyleURL(styles, QUrl::fromLocalFile(home.filePath("b/x/../Style2.png"))),
        styles[3]);
    // A choice that is not in the list falls back to the first style; an empty list gives no style
    // at all.
    EXPECT_EQ(preferredCoverStyleURL(styles, QUrl::fromLocalFile("/elsewhere.png")), styles[0]);
    EXPECT_FALSE(preferredCoverStyleURL({}, std::nullopt));
}

} // namespace
} // namespace frambolt
