/*
 * Checks how open editor windows are matched to project files: several spellings of one path lead
 * to one window, a rename moves the entry, and a destroyed window leaves the registry. The
 * fixture's factory hands out plain widgets and counts them, which tells a reused window from a
 * new one.
 */
#include "app/windows/shell/window_navigator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class WindowNavigatorTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    int created = 0;
    WindowNavigator navigator{[this](const EditorSession&) {
        ++created;
        return new QWidget;
    }};

    // Makes a real file, parent folders included, so that a link to its folder leads to the same
    // file.
    QString touch(const QString& relative)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }
    static EditorSession sessionFor(const QString& path)
    {
        EditorSession session;
        // Each session gets a new id, so a shared window can only come from the project path.
        session.id = QUuid::createUuid();
        session.projectFileURL = QUrl::fromLocalFile(path);
        return session;
    }
};

TEST_F(WindowNavigatorTest, TheSameProjectReachedByAnyPathOpensOneWindow)
{
    const QString path = touch("a/demo.zel");
    ASSERT_TRUE(QFile::link(dir.filePath("a"), dir.filePath("link")));
    QWidget* first = navigator.openEditorWindow(sessionFor(path));
    ASSERT_NE(first, nullptr);
    for (const QString& alias :
         {path, dir.filePath("a/../a/demo.zel"), dir.filePath("link/demo.zel")})
        EXPECT_EQ(navigator.openEditorWindow(sessionFor(alias)), first) << alias.toStdString();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(first->objectName(), "frambolt.editor.window");

    // A session without a project file always gets a window of its own.
    EXPECT_NE(navigator.openEditorWindow(EditorSession{}), first);
    EXPECT_EQ(created, 2);
    first->close();
}

TEST_F(WindowNavigatorTest, RenameRemapsAndClosingUnregisters)
{
    const QString path = touch("demo.zel");
    QWidget* window = navigator.openEditorWindow(sessionFor(path));
    const QString renamed = dir.filePath("talk.zel");
    ASSERT_TRUE(QFile::rename(path, renamed));
    navigator.projectFileRenamed(QUrl::fromLocalFile(path), QUrl::fromLocalFile(renamed));
    EXPECT_EQ(navigator.editorWindow(QUrl::fromLocalFile(renamed)), window);
    EXPECT_EQ(navigator.editorWindow(QUrl::fromLocalFile(path)), nullptr);

    // Deleting the widget without closing it must be enough to drop its entry. The next open then
    // calls the factory again, which brings `created` to 2.
    delete window;
    EXPECT_EQ(navigator.registeredWindowCount(), 0);
    EXPECT_NE(navigator.openEditorWindow(sessionFor(renamed)), nullptr);
    EXPECT_EQ(created, 2);
}

} // namespace
} // namespace frambolt
