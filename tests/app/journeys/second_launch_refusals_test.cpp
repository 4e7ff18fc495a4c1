// Files a second launch hands to the running copy that cannot be opened (a 0-byte project, a
// movie that holds only sound) are refused with a dialog that names the file, whatever is on
// screen when they arrive: an editor in front, an earlier refusal still up, or after a refusal
// was dismissed with the keyboard. The later launch is a process of its own; real windows
// under Xvfb and the tests' window manager. The application binary itself, signed in to the
// identity service's local emulator, keeps each refusal of a damaged project on screen until
// it is answered, whether the file came by later launches or as the start's argument.
#include "app/services/cloud_auth_state_source.h"
#include "app/windows/shell/application_shell.h"
#include "app/windows/shell/single_instance.h"
#include "app/windows/shell/window_navigator.h"
#include "app/support/capture_ui_test_support.h"
#include "app/support/alert_test_support.h"
#include "app/support/app_model_test_support.h"
#include "cloud/auth_service.h"
#include "platform/secret_store.h"

#include "support/auth_emulator.h"
#include "support/event_loop_waits.h"
#include "support/fixtures.h"
#include "support/media_generator.h"
#include "support/private_secret_service.h"
#include "support/temp_home.h"
#include "support/window_manager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class SecondLaunchRefusalsTest : public test::TempHomeTest {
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
        ASSERT_TRUE(instance.start({}) == SingleInstance::Role::primary);
        QObject::connect(&instance, &SingleInstance::filesReceived, shell.get(),
                         [this](const QStringList& files) { shell->handleLaunchRequest(files); });

        ASSERT_TRUE(QDir().mkpath(home.filePath("in")));
        QFile(home.filePath("in/empty.zel")).open(QIODevice::WriteOnly);
        ASSERT_TRUE(test::generateTone(home.filePath("in/audioonly.mp4")));
        ASSERT_TRUE(test::generateVideo(home.filePath("in/good.mp4")));
    }
    void TearDown() override { shell.reset(); }

    // A later launch, a process of its own, hands `name` (in the "in" folder) over.
    void launchWith(const QString& name)
    {
        QProcess child;
        child.start(test::helperProgram(QStringLiteral("single_instance_child")),
                    {instanceName, "open", home.filePath("in/" + name)});
        ASSERT_TRUE(test::waitFor([&] { return child.state() == QProcess::NotRunning; }, 15000));
        ASSERT_EQ(child.exitCode(), 0);
    }
    // The refusal on top that names `name`, once it shows.
    QDialog* refusalNaming(const QString& name)
    {
        QDialog* found = nullptr;
        test::waitFor([&] {
            found = test::shownDialog();
            return found && found->isActiveWindow() && test::shownText(*found).contains(name);
        });
        return found && test::shownText(*found).contains(name) ? found : nullptr;
    }

    // Managing the display before the first window shows, as openbox does for the user.
    test::WindowManager manager;
    const QString instanceName =
        QStringLiteral("frambolt-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance instance{instanceName};
    std::unique_ptr<ApplicationShell> shell;
};

TEST_F(SecondLaunchRefusalsTest, EachRefusalShowsOverWhatIsInFront)
{
    // An editor in front.
    launchWith("good.mp4");
    ASSERT_TRUE(test::waitFor([&] { return !shell->navigator().editorWindows().empty(); }));
    QWidget* editor = shell->navigator().editorWindows().front();
    ASSERT_TRUE(test::waitFor([&] { return editor->isActiveWindow(); }));

    launchWith("empty.zel");
    QDialog* first = refusalNaming("empty.zel");
    ASSERT_NE(first, nullptr) << "no refusal of empty.zel over the editor";
    EXPECT_TRUE(test::shownText(*first).startsWith("Open Project Failed: "));

    // One still up: the next waits for it, then shows.
    launchWith("audioonly.mp4");
    test::spinEventLoop(300);
    EXPECT_EQ(test::shownDialog(), first);
    test::answer(*first);
    QDialog* second = refusalNaming("audioonly.mp4");
    ASSERT_NE(second, nullptr) << "the refusal that waited never showed";
    EXPECT_EQ(test::shownText(*second), "Cannot Open File: audioonly.mp4: it holds no video");

    // Dismissed with the keyboard (real key presses to the focused window), as a user does:
    // the refusals after it still show.
    test::pressKeys("Escape");
    ASSERT_TRUE(test::waitFor([&] { return test::shownDialog() == nullptr; }));
    for (const char* name : {"empty.zel", "audioonly.mp4"}) {
        launchWith(name);
        QDialog* again = refusalNaming(name);
        ASSERT_NE(again, nullptr) << "no refusal of " << name << " after a dismissed one";
        test::pressKeys("Return");
        ASSERT_TRUE(test::waitFor([&] { return test::shownDialog() == nullptr; }));
    }
    EXPECT_EQ(shell->navigator().editorWindows().size(), 1u);
}

} // namespace

// Named, not anonymous: the unity build compiles this file with other app tests.
namespace second_launch_refusals {

QString applicationBinary()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/frambolt"));
}

// The ids of the visible windows titled `title`, as the window list shows them to xdotool.
QStringList visibleWindowsTitled(const QString& title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

constexpr auto kRefusalTitle = "Open Project Failed";

// The refusals on screen, each polled for the whole of `ms`: empty when one was missing at any
// poll (it never came, or it went away by itself).
QStringList refusalsStayingFor(int ms)
{
    QStringList shown;
    if (!test::waitFor([&] { return !(shown = visibleWindowsTitled(kRefusalTitle)).isEmpty(); },
                       20000))
        return {};
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < ms) {
        const QStringList now = visibleWindowsTitled(kRefusalTitle);
        if (now.isEmpty() || now.first() != shown.first())
            return {};
        test::spinEventLoop(50);
    }
    return shown;
}

// Answers the window with the Return key, typed to it as the user would once it is active.
bool answerWithReturn(const QString& window)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
                              QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                              QStringLiteral("Return")}) == 0;
}

class SecondLaunchRefusalsOfTheApplicationTest : public ::testing::Test {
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
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(emulator.applicationEnvironment());
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("tmp"))));
        environment.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
        ASSERT_NO_FATAL_FAILURE(signUp());
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("in"))));
    }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    // The session an earlier run left in the Secret Service, where the application finds it.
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

    // A project file that does not decode, in the "in" folder.
    QString damagedProject(const QString& name)
    {
        const QString path = home.filePath(QStringLiteral("in/") + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"projectID\": \"cut off");
        return path;
    }

    void start(const QStringList& arguments)
    {
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(applicationBinary(), arguments);
        ASSERT_TRUE(app.waitForStarted(10'000));
    }
    // A later launch with `file`: a process of its own, which hands it over and ends.
    void launchAgainWith(const QString& file)
    {
        QProcess later;
        later.setProcessEnvironment(environment);
        later.start(applicationBinary(), {file});
        ASSERT_TRUE(later.waitForFinished(30'000));
        ASSERT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    }

    QString logText() const
    {
        QFile log(home.filePath(QStringLiteral(".local/state/Frambolt/frambolt.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    bool logged(const QString& text) const { return logText().contains(text); }

    test::PrivateSecretService secrets;
    test::TempHome home;
    test::WindowManager windowManager;
    test::AuthEmulator emulator;
    QProcessEnvironment environment;
    QProcess app;
};

TEST_F(SecondLaunchRefusalsOfTheApplicationTest, TenDamagedProjectsInARowAreEachRefusedOnScreen)
{
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_TRUE(
        test::waitFor([&] { return logged(QStringLiteral("Showing recording bar")); }, 60'000))
        << logText().toStdString();
    QStringList names;
    for (int i = 1; i <= 10; ++i) {
        names << QStringLiteral("damaged-%1.zel").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_NO_FATAL_FAILURE(launchAgainWith(damagedProject(names.back())));
    }
    // One after the other, each until it is answered.
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QStringList shown = refusalsStayingFor(name == names.front() ? 5000 : 1000);
        ASSERT_EQ(shown.size(), 1) << "no refusal stayed on screen\n" << logText().toStdString();
        ASSERT_TRUE(answerWithReturn(shown.first()));
        ASSERT_TRUE(test::waitFor([&] {
            const QStringList now = visibleWindowsTitled(kRefusalTitle);
            return now.isEmpty() || now.first() != shown.first();
        }));
        EXPECT_TRUE(logged(QStringLiteral("Failed to open .zel project: Frambolt could not open ") +
                           name + QStringLiteral(": Invalid .zel file.")))
            << logText().toStdString();
    }
    test::spinEventLoop(500);
    EXPECT_TRUE(visibleWindowsTitled(kRefusalTitle).isEmpty()) << "a refusal too many";
    EXPECT_EQ(app.state(), QProcess::Running);
}

// As scripts/with-local-accounts starts it: the emulator is seconds from ready when the
// application starts, and the application's requests to it wait for the file that says so.
// What comes before (the start's argument, a file handed over) is refused once it is.
TEST_F(SecondLaunchRefusalsOfTheApplicationTest,
       DamagedProjectsThatComeBeforeTheEmulatorIsReadyAreEachRefusedOnScreen)
{
    const QString readyFile = home.filePath(QStringLiteral("emulator-ready"));
    environment.insert(QStringLiteral("FRAMBOLT_AUTH_EMULATOR_READY_FILE"), readyFile);
    ASSERT_NO_FATAL_FAILURE(start({damagedProject(QStringLiteral("at-start.zel"))}));
    ASSERT_TRUE(
        test::waitFor([&] { return logged(QStringLiteral("Taskbar entry shown")); }, 60'000))
        << logText().toStdString();
    ASSERT_NO_FATAL_FAILURE(launchAgainWith(damagedProject(QStringLiteral("handed-over.zel"))));
    ASSERT_TRUE(test::waitFor([&] {
        return logged(QStringLiteral("Received 1 file(s) from another launch"));
    })) << logText().toStdString();
    QFile ready(readyFile);
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    for (const QString& name :
         {QStringLiteral("at-start.zel"), QStringLiteral("handed-over.zel")}) {
        SCOPED_TRACE(name.toStdString());
        const QStringList shown = refusalsStayingFor(3000);
        ASSERT_EQ(shown.size(), 1) << "no refusal stayed on screen\n" << logText().toStdString();
        ASSERT_TRUE(answerWithReturn(shown.first()));
        ASSERT_TRUE(test::waitFor([&] {
            const QStringList now = visibleWindowsTitled(kRefusalTitle);
            return now.isEmpty() || now.first() != shown.first();
        }));
        EXPECT_TRUE(logged(QStringLiteral("Frambolt could not open ") + name))
            << logText().toStdString();
    }
    EXPECT_EQ(app.state(), QProcess::Running);
}

// The visible windows of process `pid` with their frames, as xdotool finds them on screen.
std::vector<std::pair<QString, QRect>> visibleWindowsOf(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(pid)});
    search.waitForFinished(5000);
    std::vector<std::pair<QString, QRect>> windows;
    for (const QString& id :
         QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        QProcess geometry;
        geometry.start(QStringLiteral("xdotool"),
                       {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        geometry.waitForFinished(5000);
        QMap<QString, int> values;
        for (const QString& line :
             QString::fromUtf8(geometry.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            values[line.section('=', 0, 0)] = line.section('=', 1).toInt();
        windows.push_back({id, QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"])});
    }
    return windows;
}

// As the refusals were found: the application binary, damaged projects handed over and each
// refusal answered with Return, then the bar's ≡ clicked with xdotool: its menu opens at once.
TEST_F(SecondLaunchRefusalsOfTheApplicationTest, TheBarsMenuOpensAfterRefusals)
{
    // One as the start's argument, three handed over by later launches.
    ASSERT_NO_FATAL_FAILURE(start({damagedProject(QStringLiteral("damaged-1.zel"))}));
    ASSERT_TRUE(
        test::waitFor([&] { return logged(QStringLiteral("Taskbar entry shown")); }, 60'000))
        << logText().toStdString();
    for (int i = 2; i <= 4; ++i)
        ASSERT_NO_FATAL_FAILURE(
            launchAgainWith(damagedProject(QStringLiteral("damaged-%1.zel").arg(i))));
    for (int i = 1; i <= 4; ++i) {
        const QStringList shown = refusalsStayingFor(300);
        ASSERT_EQ(shown.size(), 1) << "no refusal stayed on screen\n" << logText().toStdString();
        ASSERT_TRUE(answerWithReturn(shown.first()));
        ASSERT_TRUE(test::waitFor([&] {
            const QStringList now = visibleWindowsTitled(kRefusalTitle);
            return now.isEmpty() || now.first() != shown.first();
        }));
    }
    ASSERT_TRUE(test::waitFor([&] { return visibleWindowsTitled(kRefusalTitle).isEmpty(); }));
    // The bar: the widest window along the bottom of the screen; ≡ is its last control.
    std::optional<QRect> bar;
    ASSERT_TRUE(test::waitFor([&] {
        for (const auto& [id, frame] : visibleWindowsOf(app.processId()))
            if (frame.width() > 400 && frame.height() < 120 && frame.top() > 700)
                bar = frame;
        return bar.has_value();
    })) << "the bar is not back";
    // The menu: a window of the application standing on the bar (a tip is a line high).
    const auto menuShows = [&] {
        for (const auto& [id, frame] : visibleWindowsOf(app.processId()))
            if (frame != *bar && frame.height() > 80 && frame.top() < bar->top() &&
                frame.bottom() <= bar->bottom())
                return true;
        return false;
    };
    ASSERT_FALSE(menuShows());
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        test::clickAt(QPoint(bar->right() - 25, bar->center().y()));
        const bool shows = test::waitFor(menuShows, 3000);
        test::saveScreenshot(QStringLiteral("refusals-then-bar-menu-%1").arg(click));
        QStringList seen;
        for (const auto& [id, frame] : visibleWindowsOf(app.processId()))
            seen << QStringLiteral("%1,%2 %3x%4")
                        .arg(frame.x())
                        .arg(frame.y())
                        .arg(frame.width())
                        .arg(frame.height());
        EXPECT_TRUE(shows) << "the ≡ menu did not open; the application's windows: "
                           << seen.join(QStringLiteral(" | ")).toStdString();
        test::pressKeys(QStringLiteral("Escape"));
        EXPECT_TRUE(test::waitFor([&] { return !menuShows(); }, 3000));
    }
    EXPECT_EQ(app.state(), QProcess::Running);
}

TEST_F(SecondLaunchRefusalsOfTheApplicationTest,
       ADamagedProjectAsTheStartsArgumentIsRefusedOnScreen)
{
    ASSERT_NO_FATAL_FAILURE(start({damagedProject(QStringLiteral("broken.zel"))}));
    const QStringList shown = refusalsStayingFor(5000);
    ASSERT_EQ(shown.size(), 1) << "no refusal stayed on screen\n" << logText().toStdString();
    EXPECT_TRUE(logged(QStringLiteral(
        "Failed to open .zel project: Frambolt could not open broken.zel: Invalid .zel file.")))
        << logText().toStdString();
    ASSERT_TRUE(answerWithReturn(shown.first()));
    EXPECT_TRUE(test::waitFor([&] { return visibleWindowsTitled(kRefusalTitle).isEmpty(); }));
    EXPECT_EQ(app.state(), QProcess::Running);
}

} // namespace second_launch_refusals
} // namespace frambolt
