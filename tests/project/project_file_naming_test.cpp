/*
 * Checks how project names become file names, and how free names are found in a folder. The stem
 * tests are pure text rules: cleaning, prefixing, and falling back from one name source to the
 * next. The last test works on real files in a temporary directory, and its steps depend on order,
 * because each file created changes which name is free next.
 */
#include "project/project_file_naming.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Returns void because a fatal googletest assertion cannot be used in a function that returns a
// value. The file is closed when the local object goes out of scope.
void touchEmpty(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(ProjectFileNaming, StemRules)
{
    // Outer whitespace is trimmed and each forbidden character becomes its own underscore, without
    // merging runs: the eight between x and y give eight underscores. Blank input stays empty, so
    // a fallback name is up to the caller.
    const struct {
        const char* in;
        const char* sanitized;
    } stems[] = {{"a/b:c", "a_b_c"},
                 {"  Demo \n", "Demo"},
                 {"///", "___"},
                 {"x\\?%*|\"<>y", "x________y"},
                 {"   ", ""}};
    for (const auto& c : stems)
        EXPECT_EQ(sanitizedProjectNameStem(QString::fromUtf8(c.in)), QString::fromUtf8(c.sanitized))
            << c.in;

    // The prefix is added unless the trimmed name already has it in any letter case, and an empty
    // name gets a placeholder first.
    const struct {
        const char* name;
        const char* stem;
    } defaults[] = {{"Screen Recording 1", "edit-Screen Recording 1"},
                    {"EDIT-take", "EDIT-take"},
                    {" edit-x ", "edit-x"},
                    {"", "edit-Untitled"}};
    for (const auto& c : defaults)
        EXPECT_EQ(defaultProjectFileStem(QString::fromUtf8(c.name)), QString::fromUtf8(c.stem));

    // One project extension is removed, in any case, so a doubled one keeps its first copy. If
    // nothing is left, the previous title stays.
    const struct {
        const char* typed;
        const char* committed;
    } titles[] = {{"Demo.ZEL", "Demo"},
                  {" Demo.zel.zel ", "Demo.zel"},
                  {"a/b", "a_b"},
                  {"   ", "Previous"},
                  {".zel", "Previous"}};
    for (const auto& c : titles)
        EXPECT_EQ(committedProjectTitleStem(QString::fromUtf8(c.typed), QStringLiteral("Previous")),
                  QString::fromUtf8(c.committed))
            << c.typed;
}

TEST(ProjectFileNaming, TitleStemsFallBackFromTitleToFileToSource)
{
    const QUrl source = QUrl::fromLocalFile(QStringLiteral("/m/Take: one.mov"));
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/p/Demo.zel"));
    EXPECT_EQ(persistedProjectTitleStem(file, source), QStringLiteral("Demo"));
    EXPECT_EQ(persistedProjectTitleStem(std::nullopt, source), QStringLiteral("Take_ one"));
    EXPECT_EQ(normalizedProjectTitleStem(QStringLiteral("  "), std::nullopt, source),
              QStringLiteral("Take_ one"));
    EXPECT_EQ(normalizedProjectTitleStem(QString(), std::nullopt, QUrl()),
              QStringLiteral("Untitled"));
    EXPECT_EQ(normalizedProjectTitleStem(QStringLiteral("My: Demo?"), file, source),
              QStringLiteral("My_ Demo_"));
    EXPECT_EQ(normalizedProjectTitleStem(QString(), std::nullopt,
                                         QUrl::fromLocalFile(QStringLiteral("/m/demo clip.mov"))),
              QStringLiteral("demo clip"));
    // The base name here is a single space, which trims to nothing and so reaches the last
    // fallback.
    EXPECT_EQ(normalizedProjectTitleStem(QString(), std::nullopt,
                                         QUrl::fromLocalFile(QStringLiteral("/m/ .mov"))),
              QStringLiteral("Untitled"));
}

TEST(ProjectFileNaming, ExistingProjectsAreFoundWithoutRegardToCase)
{
    QTemporaryDir dir;
    touchEmpty(dir.filePath("demo COPY.ZEL"));
    touchEmpty(dir.filePath("Other.zel.bak"));
    touchEmpty(dir.filePath(".Other.zel"));
    const auto url = [&](const char* name) { return QUrl::fromLocalFile(dir.filePath(name)); };

    EXPECT_TRUE(existingZelProjectURL(url("Demo copy.zel")));
    // The second argument names a file to ignore, so a project does not collide with itself, again
    // without regard to case.
    EXPECT_FALSE(existingZelProjectURL(url("Demo copy.zel"), url("demo COPY.ZEL")));
    // Neither the backup suffix nor the leading dot counts as a match for this name.
    EXPECT_FALSE(existingZelProjectURL(url("Other.zel")));

    const QUrl folder = QUrl::fromLocalFile(dir.path());
    // The existing file differs in case only, yet the name counts as taken and numbering starts at
    // 2.
    EXPECT_EQ(uniqueZelProjectURL(QStringLiteral("Demo copy"), folder), url("Demo copy 2.zel"));
    EXPECT_EQ(uniqueZelProjectURL(QStringLiteral("Other"), folder), url("Other.zel"));
    EXPECT_EQ(uniqueZelProjectURL(QStringLiteral(" / "), folder).fileName(),
              QStringLiteral("_.zel"));

    EXPECT_EQ(duplicateProjectFileURL(QStringLiteral("Demo"), folder), url("Demo copy 2.zel"));
    // Occupying the name just returned makes the next call move on to 3.
    touchEmpty(dir.filePath("Demo copy 2.zel"));
    EXPECT_EQ(duplicateProjectFileURL(QStringLiteral("Demo"), folder), url("Demo copy 3.zel"));
    const QUrl nested = QUrl::fromLocalFile(dir.filePath("new/folder"));
    // The target folder does not exist yet; the call creates it, which the check after it relies
    // on.
    EXPECT_EQ(duplicateProjectFileURL(QString(), nested)->fileName(),
              QStringLiteral("Untitled copy.zel"));
    EXPECT_TRUE(QDir(dir.filePath("new/folder")).exists());
}

} // namespace
} // namespace frambolt
