// Files that cannot be decoded, handed in at every door a file enters by — the command line, a
// second launch, drops on the recording bar, the main window and an editor, the paste key and
// the media library's import — are refused there: a message naming the file and the reason,
// no copy in the media library, no project, no recent entry, and the application goes on.
// A real shell with real windows (Xvfb); media made with ffmpeg.
#include "app/windows/shell/application_shell.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/windows/editor/editor_window.h"
#include "app/windows/main_window/main_window.h"
#include "app/windows/menus/recent_files.h"
#include "app/windows/shell/single_instance.h"
#include "app/support/alert_test_support.h"
#include "app/support/app_model_test_support.h"

#include "editor/shell/frambolt_editor_view.h"
#include "project/file_system.h"
#include "support/event_loop_waits.h"
#include "support/fixtures.h"
#include "support/media_generator.h"
#include "support/temp_home.h"
#include "editor/import/import_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

namespace frambolt {
namespace {

// The five kinds of file no door may let in, as "<door>-<name>" files in `folder`.
struct UnreadableCase {
    const char* name;
    const char* reason; // what the message says about it
};
constexpr UnreadableCase kUnreadableCases[] = {
    {"notes.mp4", "can't be read as a video"}, {"cut.mp4", "the file is cut short"},
    {"empty.mp4", "the file is empty"},        {"picture.mov", "it holds a picture, not a video"},
    {"x.mp4", "it is a folder, not a file"},
};

class UnreadableMediaDoorsTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<AuthStateSource>(
            [] { return std::make_unique<SilentAuthStateSource>(); });
        shell = std::make_unique<ApplicationShell>(std::move(options));
        shell->model().accountSession().applyAuthState(
            {FramboltAuthStatus::signedIn(),
             FramboltAuthenticatedUser{"uid-1", "ada@example.test", {}}, FramboltUserProfile{}});
        media = FileSystem::framboltMediaDirectory()->toLocalFile();
        projects = FileSystem::framboltProjectsDirectory()->toLocalFile();

        // The good movie the bad ones are made from: large enough that 20 kB is a small part,
        // its index first so that a cut copy still opens.
        const QString good = home.filePath("in/good.mp4");
        ASSERT_TRUE(QDir().mkpath(home.filePath("in")));
        ASSERT_TRUE(test::generateVideo(
            good, {.width = 640, .height = 360, .extraArguments = {"-movflags", "+faststart"}}));
        QFile whole(good);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        goodBytes = whole.readAll();
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        ASSERT_TRUE(picture.save(home.filePath("in/picture.png")));
    }
    void TearDown() override { shell.reset(); }

    // The five unreadable files of one door, named "<door>-<case>".
    std::vector<QString> makeUnreadableFiles(const QString& door)
    {
        std::vector<QString> paths;
        for (const UnreadableCase& c : kUnreadableCases) {
            const QString name = door + '-' + c.name;
            const QString path = home.filePath("in/" + name);
            const QString kind = QString::fromLatin1(c.name);
            if (kind == "x.mp4") {
                EXPECT_TRUE(QDir().mkpath(path));
            } else if (kind == "picture.mov") {
                EXPECT_TRUE(QFile::copy(home.filePath("in/picture.png"), path));
            } else {
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                if (kind == "notes.mp4")
                    file.write("These are notes, not frames.\n");
                else if (kind == "cut.mp4")
                    file.write(goodBytes.left(20 * 1024));
            }
            paths.push_back(path);
        }
        return paths;
    }

    // Every file of the media library and the projects folder, and the recent projects.
    QStringList filesUnder(const QString& folder) const
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    }
    struct Footprint {
        QStringList library;
        QStringList projectFiles;
        std::vector<QUrl> recent;
        std::size_t editors = 0;
        bool operator==(const Footprint&) const = default;
    };
    Footprint footprint() const
    {
        return {filesUnder(media), filesUnder(projects), RecentFiles::latestProjectURLs(24),
                shell->navigator().editorWindows().size()};
    }

    // Hands each file to `door` and checks what it leaves: the message from `message`, and no
    // trace at all otherwise.
    void expectEachRefused(const QString& door, const std::function<void(const QString&)>& hand,
                           const std::function<QString()>& message)
    {
        const std::vector<QString> paths = makeUnreadableFiles(door);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const QString name = QFileInfo(paths[i]).fileName();
            SCOPED_TRACE((door + " × " + kUnreadableCases[i].name).toStdString());
            const Footprint before = footprint();
            hand(paths[i]);
            EXPECT_TRUE(test::waitFor([&] { return message().contains(name + ": "); }))
                << message().toStdString();
            EXPECT_TRUE(message().contains(name + ": " + kUnreadableCases[i].reason))
                << message().toStdString();
            test::spinEventLoop(100);
            EXPECT_EQ(footprint(), before);
        }
    }

    // An editor on a good movie, for the editor's own doors.
    EditorWindow& openEditor()
    {
        shell->openFiles({home.filePath("in/good.mp4")});
        EXPECT_TRUE(test::waitFor([&] { return !shell->navigator().editorWindows().empty(); }));
        auto* window = qobject_cast<EditorWindow*>(shell->navigator().editorWindows().front());
        window->editor().controllers().imports().waitForMediaImports();
        test::settle();
        return *window;
    }
    // What the editor told: its alerts read and answered so far, and its message now (an
    // alert can be shown and answered between two looks at the message).
    QString editorMessages(EditorWindow& window) const
    {
        return alerts() + '\n' + window.editor().state().exportMessage.value_or(QString());
    }
    static void drop(QWidget& target, const QString& path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &dropped);
    }
    QString alerts() const { return shownAlerts.join('\n'); }

    // The main window shows alerts as modal dialogs: each is noted and answered.
    test::AlertAnswerer answerer;
    QStringList& shownAlerts = answerer.shown;
    std::unique_ptr<ApplicationShell> shell;
    QString media, projects;
    QByteArray goodBytes;
};

TEST_F(UnreadableMediaDoorsTest, TheApplicationsDoorsRefuseThemByNameAndReason)
{
    // The command line: the files main() hands the shell.
    expectEachRefused(
        "command", [&](const QString& path) { shell->openFiles({path}); },
        [&] { return alerts(); });

    // A second launch: a process of its own hands its file to this copy's instance.
    const QString instanceName =
        QStringLiteral("frambolt-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance instance(instanceName);
    ASSERT_EQ(instance.start({}), SingleInstance::Role::primary);
    QObject::connect(&instance, &SingleInstance::filesReceived, shell.get(),
                     [&](const QStringList& files) { shell->openFiles(files); });
    expectEachRefused(
        "launch",
        [&](const QString& path) {
            QProcess child;
            child.start(test::helperProgram(QStringLiteral("single_instance_child")),
                        {instanceName, "open", path});
            ASSERT_TRUE(
                test::waitFor([&] { return child.state() == QProcess::NotRunning; }, 15000));
            EXPECT_EQ(child.exitCode(), 0);
        },
        [&] { return alerts(); });

    // Drops on the recording bar and on the main window.
    auto* panel = dynamic_cast<RecordingBarPanel*>(&shell->recordingBar());
    ASSERT_NE(panel, nullptr);
    panel->show();
    ASSERT_TRUE(test::waitFor([&] { return panel->bar() && panel->bar()->isVisible(); }));
    expectEachRefused(
        "bar", [&](const QString& path) { drop(*panel->bar(), path); }, [&] { return alerts(); });
    expectEachRefused(
        "window", [&](const QString& path) { drop(shell->mainWindow(), path); },
        [&] { return alerts(); });

    EXPECT_TRUE(shell->navigator().editorWindows().empty());
    EXPECT_TRUE(std::ranges::any_of(shell->model().appLog().logs(), [](const QString& line) {
        return line.contains("Refused unreadable file: command-empty.mp4: the file is empty");
    }));
}

TEST_F(UnreadableMediaDoorsTest, TheEditorsDoorsRefuseThemByNameAndReason)
{
    EditorWindow& window = openEditor();
    const auto clips = window.editor().state().editorTimeline;

    expectEachRefused(
        "drop", [&](const QString& path) { drop(window, path); },
        [&] { return editorMessages(window); });

    // The paste key with files on the clipboard.
    expectEachRefused(
        "paste",
        [&](const QString& path) {
            auto* mime = new QMimeData;
            mime->setUrls({QUrl::fromLocalFile(path)});
            QGuiApplication::clipboard()->setMimeData(mime);
            ASSERT_TRUE(window.editor().windowActionHooks().pasteScreenMediaFromClipboard());
        },
        [&] { return editorMessages(window); });

    // The media library's import ("Add Files" and drops on the gallery).
    expectEachRefused(
        "import",
        [&](const QString& path) {
            window.editor().controllers().imports().importMediaGalleryAssets(
                {QUrl::fromLocalFile(path)});
        },
        [&] {
            return window.editor().controllers().imports().mediaGallery().statusMessage.value_or(
                QString());
        });

    // Nothing was appended.
    EXPECT_EQ(window.editor().state().editorTimeline, clips);
    EXPECT_TRUE(window.isVisible());
}

// One import of several files of which most are refused: the status line counts the files that
// came in, and the editor's message names each refused file and why.
TEST_F(UnreadableMediaDoorsTest, AnImportOfSeveralFilesNamesEveryRefusedOne)
{
    EditorWindow& window = openEditor();
    const std::vector<QString> refused = makeUnreadableFiles("mixed");
    std::vector<QUrl> urls{QUrl::fromLocalFile(home.filePath("in/good.mp4"))};
    for (const QString& path : refused)
        urls.push_back(QUrl::fromLocalFile(path));
    urls.push_back(QUrl::fromLocalFile(home.filePath("in/picture.png")));

    auto& imports = window.editor().controllers().imports();
    imports.importMediaGalleryAssets(urls);
    ASSERT_TRUE(test::waitFor([&] {
        return imports.mediaGallery().statusMessage == QStringLiteral("Imported 2 files");
    })) << imports.mediaGallery().statusMessage.value_or(QString()).toStdString();
    for (std::size_t i = 0; i < refused.size(); ++i) {
        const QString named = QFileInfo(refused[i]).fileName() + ": " + kUnreadableCases[i].reason;
        EXPECT_TRUE(test::waitFor([&] { return editorMessages(window).contains(named); }))
            << named.toStdString() << " not in " << editorMessages(window).toStdString();
    }
}

} // namespace
} // namespace frambolt
