// The real application binary quitting while an export runs, as a user does it: openbox on the
// test's X server, a session bus with the Secret Service holding the signed-in session of the
// identity service's local emulator, a generated video handed over on the command line, the
// export started from the editor's top bar with xdotool clicks, Ctrl+Q and "Keep Exporting".
// The process must end soon after its file is complete, with the file whole.
#include "app/services/cloud_auth_state_source.h"
#include "platform/settings_store.h"
#include "editor/editor_settings.h"
#include "cloud/auth_service.h"
#include "platform/secret_store.h"

#include "support/auth_emulator.h"
#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/private_secret_service.h"
#include "support/silent_file_manager.h"
#include "support/temp_home.h"
#include "support/window_manager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>

#include <optional>

namespace frambolt {
// Named, not anonymous: the unity build compiles this file with other app tests.
namespace quit_after_export {

// Long enough that the export still runs when Ctrl+Q reaches the editor.
constexpr double kVideoSeconds = 40;

QString applicationBinary()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/frambolt"));
}

// The visible windows whose title matches the pattern `name`, as xdotool finds them.
QStringList windowsNamed(const QString& name)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), name});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The window's frame on the screen, from xdotool.
std::optional<QRect> windowGeometry(const QString& window)
{
    QProcess geometry;
    geometry.start(QStringLiteral("xdotool"),
                   {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    geometry.waitForFinished(5000);
    QMap<QString, int> values;
    for (const QString& line : QString::fromUtf8(geometry.readAllStandardOutput()).split('\n')) {
        const QStringList pair = line.split('=');
        if (pair.size() == 2)
            values[pair[0]] = pair[1].toInt();
    }
    if (!values.contains(QStringLiteral("WIDTH")))
        return std::nullopt;
    return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool clickAt(QPoint point)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()),
                    QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// The centre of the widest run of the editor's indigo (the top bar's EXPORT button and the
// export panel's "Export Now") inside `area` of the screen, else nothing.
std::optional<QPoint> indigoButtonIn(const QRect& area)
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    std::optional<QRect> best;
    for (int y = area.top(); y <= area.bottom() && y < screen.height(); ++y) {
        int runStart = -1;
        for (int x = area.left(); x <= area.right() + 1; ++x) {
            const QColor c = x <= area.right() && x < screen.width() ? screen.pixelColor(x, y)
                                                                     : QColor(Qt::black);
            const bool indigo = std::abs(c.red() - 89) <= 6 && std::abs(c.green() - 87) <= 6 &&
                                std::abs(c.blue() - 214) <= 6;
            if (indigo && runStart < 0)
                runStart = x;
            if (!indigo && runStart >= 0) {
                if (!best || x - runStart > best->width())
                    best = QRect(runStart, y, x - runStart, 1);
                runStart = -1;
            }
        }
    }
    if (!best || best->width() < 20)
        return std::nullopt;
    return best->center();
}

class QuitAfterExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(applicationBinary()).isExecutable())
            GTEST_SKIP() << "the application binary is not built: "
                         << qPrintable(applicationBinary());
        if (!QFileInfo(test::AuthEmulator::cliPath()).isExecutable())
            GTEST_SKIP() << "firebase-tools is not installed (scripts/setup installs it).";
        ASSERT_TRUE(secrets.isRunning()) << secrets.error().toStdString();
        ASSERT_TRUE(windowManager.manages());
        ASSERT_TRUE(emulator.start()) << emulator.error().toStdString();
        fileManagerBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("file-manager")));
        ASSERT_TRUE(fileManagerBus->isConnected());
        ASSERT_TRUE(fileManagerBus->registerVirtualObject(
            QStringLiteral("/org/freedesktop/FileManager1"), &fileManager));
        ASSERT_TRUE(
            fileManagerBus->registerService(QStringLiteral("org.freedesktop.FileManager1")));
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(emulator.applicationEnvironment());
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("tmp"))));
        environment.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    }
    void TearDown() override
    {
        if (fileManagerBus) {
            fileManagerBus->unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
            QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
        }
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    // Signs a new user up as an earlier run of the application would: the session lies in the
    // Secret Service, where the application finds it at its start.
    void signUp()
    {
        CloudEnvironment cloud;
        for (const QString& name : environment.keys())
            cloud[name] = environment.value(name);
        SecretStoreSessionStore sessions(std::make_shared<SessionSecretStore>());
        AuthService service(CloudInfoDictionary::object(), cloud, &sessions);
        std::optional<bool> signedUp;
        service.signUpWithEmail(QStringLiteral("ada@example.test"), QStringLiteral("secret-42"),
                                [&](auto result) { signedUp = result.has_value(); });
        ASSERT_TRUE(test::waitFor([&] { return signedUp.has_value(); }, 60'000));
        ASSERT_TRUE(*signedUp);
    }

    QString exports() const { return home.filePath(QStringLiteral("Exports")); }
    // The notes of running exports, beside the captures folder.
    QString exportNotes() const
    {
        return home.filePath(QStringLiteral(".local/share/Frambolt/Exports in Progress"));
    }
    // A generated video at `video`, and export settings for a small, quick export into a
    // folder of the test's own.
    void prepareQuickExportOf(const QString& video)
    {
        ASSERT_TRUE(QDir().mkpath(exports()));
        {
            const std::shared_ptr<SettingsStore> store = SettingsStore::openStandard();
            ASSERT_NE(store->backingSettings(), nullptr);
            EditorSettings settings(*store->backingSettings());
            settings.setExportTarget(EditorExportTarget::video);
            settings.setExportResolution(EditorExportResolution::p720);
            settings.setExportFPS(EditorExportFPS::fps30);
            settings.setExportVideoQuality(EditorExportQuality::low);
            settings.setExportDirectoryPath(exports());
            store->sync();
        }
        test::GeneratedVideo generated;
        generated.seconds = kVideoSeconds;
        generated.width = 640;
        generated.height = 360;
        generated.extraArguments = {"-preset", "ultrafast"};
        ASSERT_TRUE(test::generateVideo(video, generated));
    }
    // Clicks EXPORT on the top bar of the editor window `editor`, then the export settings'
    // "Export Now", found on the screen by the editor's indigo.
    void startExportFromTheTopBar(const QString& editor)
    {
        std::optional<QPoint> exportButton;
        ASSERT_TRUE(test::waitFor([&] {
            const std::optional<QRect> frame = windowGeometry(editor);
            exportButton = frame ? indigoButtonIn(QRect(frame->x(), frame->y(), frame->width(), 80))
                                 : std::nullopt;
            return exportButton.has_value();
        })) << logText().toStdString();
        ASSERT_TRUE(clickAt(*exportButton));
        std::optional<QPoint> exportNow;
        ASSERT_TRUE(test::waitFor([&] {
            exportNow =
                indigoButtonIn(QRect(exportButton->x() - 300, exportButton->y() + 20, 340, 700));
            return exportNow.has_value();
        }));
        ASSERT_TRUE(clickAt(*exportNow));
    }

    QString logPath() const
    {
        return home.filePath(QStringLiteral(".local/state/Frambolt/frambolt.log"));
    }
    QString logText() const
    {
        QFile log(logPath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    bool logHas(const QString& text) const { return logText().contains(text); }

    test::PrivateSecretService secrets;
    test::TempHome home;
    test::WindowManager windowManager;
    test::AuthEmulator emulator;
    test::SilentFileManager fileManager; // on the secret service's private bus
    std::unique_ptr<QDBusConnection> fileManagerBus;
    QProcessEnvironment environment;
    QProcess app;
};

// The file manager that never answers held the editor's thread for its two requests (6 s) between
// the finished file and the quit; the export now ends without waiting for it.
TEST_F(QuitAfterExportTest, KeepExportingQuitsSoonAfterTheFileIsComplete)
{
    ASSERT_NO_FATAL_FAILURE(signUp());
    const QString output = QDir(exports()).filePath(QStringLiteral("edit-take.mp4"));
    const QString video = home.filePath(QStringLiteral("take.mp4"));
    ASSERT_NO_FATAL_FAILURE(prepareQuickExportOf(video));

    QElapsedTimer sinceComplete;
    qint64 exitedAfterMs = -1;
    QObject::connect(&app, &QProcess::finished, [&] {
        exitedAfterMs = sinceComplete.isValid() ? sinceComplete.elapsed() : -1;
    });
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(applicationBinary(), {video});
    ASSERT_TRUE(app.waitForStarted(10'000));
    QString editor;
    ASSERT_TRUE(test::waitFor(
        [&] {
            const QStringList found = windowsNamed(QStringLiteral("edit-take"));
            if (!found.isEmpty())
                editor = found.front();
            return !editor.isEmpty() && logHas(QStringLiteral("Opened editor: take.mp4"));
        },
        60'000))
        << logText().toStdString();

    // EXPORT on the top bar opens the export settings; their "Export Now" starts the export.
    ASSERT_NO_FATAL_FAILURE(startExportFromTheTopBar(editor));
    ASSERT_TRUE(test::waitFor([&] { return logHas(QStringLiteral("Video export starting")); }))
        << logText().toStdString();

    // Ctrl+Q while it runs; the question's default answer, Return, is "Keep Exporting".
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    ASSERT_TRUE(test::waitFor([&] { return logHas(QStringLiteral("Quit requested while")); }))
        << logText().toStdString();
    ASSERT_TRUE(test::waitFor(
        [&] { return !windowsNamed(QStringLiteral("^Export in Progress$")).isEmpty(); }));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(test::waitFor([&] {
        return logHas(QStringLiteral("Quit: waiting for the running export"));
    })) << logText().toStdString();

    // The export goes on to its end: the clock starts when the file has its final name.
    ASSERT_TRUE(test::waitFor(
        [&] {
            if (!sinceComplete.isValid() && QFileInfo::exists(output))
                sinceComplete.start();
            return app.state() == QProcess::NotRunning;
        },
        180'000))
        << logText().toStdString();
    ASSERT_GE(exitedAfterMs, 0) << "the process ended before its file was complete\n"
                                << logText().toStdString();
    // A guard against a wait at quit, not a speed goal: here it takes well under a second.
    EXPECT_LT(exitedAfterMs, 5000) << logText().toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    // The file manager was asked, and the quit did not wait for its answer.
    EXPECT_TRUE(fileManager.calls().contains(QStringLiteral("ShowItems")));
    const QString log = logText();
    const qsizetype complete = log.indexOf(QStringLiteral("Editor: Export complete: ") + output);
    EXPECT_GE(complete, 0);
    EXPECT_LT(complete, log.indexOf(QStringLiteral("Quitting Frambolt")));
    // The file is whole.
    const QJsonObject probe = test::probeWithFfprobe(output);
    EXPECT_NEAR(probe["format"].toObject()["duration"].toString().toDouble(), kVideoSeconds, 0.2);
    EXPECT_EQ(test::ffprobeStream(probe, "video")["height"].toInt(), 720);
    std::printf("exited %lld ms after its file was complete\n", exitedAfterMs);
    // The finished export left no note for the next start to report.
    EXPECT_TRUE(QDir(exportNotes()).entryList(QDir::Files).isEmpty());
}

// A kill -9 in the middle of an export: the next start names the export and its project, in
// the log and in an alert. A suite of its own, so a process of its own: the fixture's servers
// start once per process.
class KilledExportTest : public QuitAfterExportTest {};

TEST_F(KilledExportTest, AnExportCutOffByAKillIsNamedAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(signUp());
    const QString video = home.filePath(QStringLiteral("take.mp4"));
    ASSERT_NO_FATAL_FAILURE(prepareQuickExportOf(video));
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(applicationBinary(), {video});
    ASSERT_TRUE(app.waitForStarted(10'000));
    QString editor;
    ASSERT_TRUE(test::waitFor(
        [&] {
            const QStringList found = windowsNamed(QStringLiteral("edit-take"));
            if (!found.isEmpty())
                editor = found.front();
            return !editor.isEmpty() && logHas(QStringLiteral("Opened editor: take.mp4"));
        },
        60'000))
        << logText().toStdString();
    ASSERT_NO_FATAL_FAILURE(startExportFromTheTopBar(editor));
    ASSERT_TRUE(test::waitFor([&] { return logHas(QStringLiteral("Video export starting")); }))
        << logText().toStdString();
    ASSERT_TRUE(test::waitFor([&] { return !QDir(exportNotes()).isEmpty(QDir::Files); }));
    app.kill(); // SIGKILL: nothing of the process runs any more
    ASSERT_TRUE(app.waitForFinished(10'000));
    EXPECT_FALSE(logHas(QStringLiteral("Interrupted export")));

    app.start(applicationBinary(), {});
    ASSERT_TRUE(app.waitForStarted(10'000));
    const QString said =
        QStringLiteral("Interrupted export: The export of \u201cedit-take.mp4\u201d "
                       "of the project \u201c");
    ASSERT_TRUE(test::waitFor([&] { return logHas(said); }, 60'000)) << logText().toStdString();
    EXPECT_TRUE(logHas(QStringLiteral("\u201d did not finish.")));
    ASSERT_TRUE(test::waitFor([&] {
        return !windowsNamed(QStringLiteral("Export Did Not Finish")).isEmpty();
    })) << logText().toStdString();
    EXPECT_TRUE(QDir(exportNotes()).entryList(QDir::Files).isEmpty());
}

} // namespace quit_after_export
} // namespace frambolt
