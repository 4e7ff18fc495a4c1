#include "platform/file_manager_reveal.h"
#include "platform/folder_handler.h"

#include "support/event_loop_waits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace frambolt {
namespace {

// A desktop of its own: configuration and data folders in a temporary folder, with desktop
// entries whose programs are scripts that write their arguments to a file.
class FolderHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* dir : {"config", "data/applications", "system/applications", "folder"})
            QDir().mkpath(root.filePath(dir));
        environment.insert("HOME", root.path());
        environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
        environment.insert("XDG_CONFIG_DIRS", root.filePath("no-config"));
        environment.insert("XDG_DATA_HOME", root.filePath("data"));
        environment.insert("XDG_DATA_DIRS", root.filePath("system"));
    }
    // A case that put this desktop in the process environment leaves the one it found.
    void TearDown() override
    {
        for (const QString& name : environment.keys())
            saved.contains(name) ? qputenv(name.toUtf8(), saved.value(name).toUtf8())
                                 : qunsetenv(name.toUtf8());
    }

    void write(const QString& relative, const QByteArray& text)
    {
        QFile file(root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        if (relative.endsWith(".sh"))
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    // A desktop entry in the user's applications whose script records what it was given.
    void entry(const QString& id, const QByteArray& extra, const QByteArray& exec = "%U")
    {
        const QString script = id + QStringLiteral(".sh");
        write(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.ran\"\n");
        write("data/applications/" + id + ".desktop",
              "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() +
                  "\nExec=" + root.filePath(script).toUtf8() + " " + exec + "\n" + extra);
    }
    QString ranWith(const QString& id) const
    {
        QFile file(root.filePath(id + QStringLiteral(".sh.ran")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    }

    QTemporaryDir root;
    QProcessEnvironment environment;
    const QProcessEnvironment saved = QProcessEnvironment::systemEnvironment();
};

TEST_F(FolderHandlerTest, BrowsersArePassedOverForTheNextFolderHandler)
{
    const QString folder = root.filePath("folder");
    EXPECT_FALSE(folderHandler(folder, environment));

    // The user's default is a browser (as xdg-open setups often leave it); the installed
    // file manager in the system cache is used instead.
    entry("browser", "Categories=Network;WebBrowser;\nMimeType=text/html;inode/directory;\n");
    entry("viewer", "MimeType=x-scheme-handler/https;inode/directory;\n");
    entry("files", "Categories=System;FileManager;\nMimeType=inode/directory;\n", "--new %F %i");
    write("config/mimeapps.list",
          "[Default Applications]\ninode/directory=browser.desktop;viewer.desktop\n");
    write("system/applications/mimeinfo.cache",
          "[MIME Cache]\ninode/directory=browser.desktop;files.desktop;\n");
    std::optional<FolderHandler> handler = folderHandler(folder, environment);
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->desktopFile, root.filePath("data/applications/files.desktop"));
    EXPECT_EQ(handler->arguments, (QStringList{"--new", folder}));

    // A removed association is not used; with only browsers left there is no handler.
    write("config/mimeapps.list", "[Default Applications]\ninode/directory=browser.desktop\n"
                                  "[Removed Associations]\ninode/directory=files.desktop\n");
    EXPECT_FALSE(folderHandler(folder, environment));

    // An entry without field codes gets the folder at the end; URL codes get a file URL.
    entry("plain", "", "--open");
    write("config/mimeapps.list", "[Default Applications]\ninode/directory=plain.desktop\n");
    EXPECT_EQ(folderHandler(folder, environment)->arguments, (QStringList{"--open", folder}));
    entry("plain", "", "%u");
    EXPECT_EQ(folderHandler(folder, environment)->arguments,
              (QStringList{QUrl::fromLocalFile(folder).toString()}));
}

// The whole fallback with the process environment: no file manager on this test's session
// bus, so the folder handler runs (a real process); with only a browser nothing runs.
TEST_F(FolderHandlerTest, RevealFallsBackToTheFolderHandlerButNeverToABrowser)
{
    for (const QString& name : environment.keys())
        qputenv(name.toUtf8(), environment.value(name).toUtf8());
    const QString file = root.filePath("folder/export.mp4");
    write("folder/export.mp4", "x");
    QObject context;
    const auto revealedLater = [&] {
        std::optional<bool> shown;
        revealInFileManagerAsync(QUrl::fromLocalFile(file), &context,
                                 [&](bool answer) { shown = answer; });
        EXPECT_TRUE(test::waitFor([&] { return shown.has_value(); }));
        return shown.value_or(false);
    };

    entry("browser", "Categories=Network;WebBrowser;\nMimeType=inode/directory;\n");
    write("config/mimeapps.list", "[Default Applications]\ninode/directory=browser.desktop\n");
    EXPECT_FALSE(revealedLater());

    entry("files", "MimeType=inode/directory;\n", "%f");
    write("config/mimeapps.list",
          "[Default Applications]\ninode/directory=browser.desktop;files.desktop\n");
    EXPECT_TRUE(revealedLater());
    EXPECT_TRUE(test::waitFor([&] { return !ranWith("files").isEmpty(); }));
    EXPECT_EQ(ranWith("files"), root.filePath("folder"));
    EXPECT_TRUE(ranWith("browser").isEmpty());
}

} // namespace
} // namespace frambolt
