// The application at rest, measured on the real program (bin/frambolt of this build tree) started
// as scripts/run starts it: against the local identity emulator, signed in (the session is put
// in a private Secret Service beforehand, as a previous sign-in leaves it), with a private
// sound server whose microphone plays a tone, under openbox on the display it is given. Each
// phase waits 5 s and then samples /proc/<pid>/stat for 20 s (FRAMBOLT_BENCH_REST_SECONDS):
//   (a) only the recording bar, the microphone on (its meter live);
//   (b) one paused editor on a 1440p60 recording, then a second one on a 1080p recording;
//   resident memory before the first editor, with one, with two, and after closing both.
// The reference is a bare Qt window of the editor's size shown by this program's own binary
// (`--reference-window`) over the same span: what an idle toolkit window costs here.
// Run it on a display large enough for the editors:
//   xvfb-run -a -s "-screen 0 2560x1440x24" build/release/bench/bench_app_rest
#include "app/services/settings_store.h"
#include "platform/secret_store.h"
#include "support/auth_emulator.h"
#include "support/media_generator.h"
#include "support/private_secret_service.h"
#include "support/private_sound_server.h"
#include "support/temp_home.h"
#include "support/window_manager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <optional>

#include <unistd.h>

namespace {

using namespace frambolt;

void waitMs(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// User plus system time of a process so far, in seconds, from /proc/<pid>/stat.
std::optional<double> processSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name is in parentheses and may hold spaces: fields count from after it.
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Resident set size in MB, from /proc/<pid>/status.
double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    return -1;
}

int restSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("FRAMBOLT_BENCH_REST_SECONDS");
    return seconds > 0 ? seconds : 20;
}

// Percent of one core the process used over restSeconds(), after a settling wait of 5 s.
double restShare(qint64 pid)
{
    waitMs(5000);
    const auto before = processSeconds(pid);
    QElapsedTimer wall;
    wall.start();
    waitMs(restSeconds() * 1000);
    const auto after = processSeconds(pid);
    if (!before || !after)
        return -1;
    return (*after - *before) / (double(wall.nsecsElapsed()) / 1e9) * 100;
}

// Creates an account in the emulator and returns the session blob the application keeps in the
// secret store after a sign-in.
std::optional<QByteArray> signUp(const test::AuthEmulator& emulator)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/"
                                                 "accounts:signUp?key=local-emulator-key")
                                     .arg(emulator.host())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QJsonObject body{{QStringLiteral("email"), QStringLiteral("rest@example.test")},
                           {QStringLiteral("password"), QStringLiteral("resting-bench-1")},
                           {QStringLiteral("returnSecureToken"), true}};
    QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const QString uid = answer.value(QStringLiteral("localId")).toString();
    const QString refresh = answer.value(QStringLiteral("refreshToken")).toString();
    if (uid.isEmpty() || refresh.isEmpty())
        return std::nullopt;
    return QJsonDocument(QJsonObject{{QStringLiteral("uid"), uid},
                                     {QStringLiteral("refreshToken"), refresh},
                                     {QStringLiteral("email"), QStringLiteral("rest@example.test")}})
        .toJson(QJsonDocument::Compact);
}

// The visible X windows whose title matches the regular expression `title`.
QStringList windowsTitled(const QString& title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), title});
    search.waitForFinished(10000);
    return QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'),
                                                                     Qt::SkipEmptyParts);
}

bool waitForWindow(const QString& title, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!windowsTitled(title).isEmpty())
            return true;
        waitMs(250);
    }
    return false;
}

// Closes the window as its title bar's close button would (openbox's Alt+F4).
void closeWindow(const QString& title)
{
    for (const QString& id : windowsTitled(title))
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id,
                           QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                           QStringLiteral("alt+F4")});
}

// An idle window of the editor's size, shown until the process is ended.
int referenceWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Reference window"));
    window.resize(1600, 1000);
    window.show();
    return QApplication::exec();
}

int run(const QString& program, const QString& self)
{
    test::TempHome home;
    test::WindowManager manager;
    if (!manager.manages()) {
        std::printf("openbox could not be started on this display\n");
        return 1;
    }
    test::PrivateSecretService secrets;
    if (!secrets.isRunning()) {
        std::printf("no private Secret Service: %s\n", qPrintable(secrets.error()));
        return 1;
    }
    test::PrivateSoundServer sound(
        test::PrivateSoundServer::nullSinkOnly()
            << QStringLiteral("module-sine-source source_name=rest_mic rate=48000 frequency=440"),
        QStringLiteral("rest_mic"));
    if (!sound.isRunning()) {
        std::printf("no private sound server\n");
        return 1;
    }
    test::AuthEmulator emulator;
    if (!emulator.start()) {
        std::printf("the identity emulator did not start: %s\n", qPrintable(emulator.error()));
        return 1;
    }
    const std::optional<QByteArray> session = signUp(emulator);
    auto store = LibsecretSecretStore::connect();
    if (!session || !store ||
        !store->write(QStringLiteral("firebase-session:%1").arg(test::AuthEmulator::projectID()),
                      QString::fromUtf8(*session))) {
        std::printf("could not sign the bench's user in\n");
        return 1;
    }
    {
        // The bar meters the microphone, as for a user who records with one.
        SettingsStore settings(SettingsStore::standardFilePath());
        settings.setValue(QStringLiteral("frambolt.pref.includeMicrophone"), true);
        settings.sync();
    }

    const QString large = home.filePath(QStringLiteral("rest-1440p60.mp4"));
    const QString small = home.filePath(QStringLiteral("rest-1080p.mp4"));
    test::GeneratedVideo video;
    video.width = 2560;
    video.height = 1440;
    video.fps = 60;
    video.seconds = 10;
    video.extraArguments = {QStringLiteral("-preset"), QStringLiteral("ultrafast")};
    bool made = test::generateVideo(large, video);
    video.width = 1920;
    video.height = 1080;
    video.fps = 30;
    made = made && test::generateVideo(small, video);
    if (!made) {
        std::printf("ffmpeg could not make the recordings\n");
        return 1;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(emulator.applicationEnvironment());

    // The reference first, alone.
    QProcess reference;
    reference.setProcessEnvironment(environment);
    reference.start(self, {QStringLiteral("--reference-window")});
    reference.waitForStarted();
    const double referenceShare = restShare(reference.processId());
    reference.kill();
    reference.waitForFinished();

    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.start(program, {});
    if (!app.waitForStarted()) {
        std::printf("%s did not start\n", qPrintable(program));
        return 1;
    }
    const qint64 pid = app.processId();
    const auto openFile = [&](const QString& path) {
        // A second launch hands its file to the running copy, as a file manager's would.
        QProcess launch;
        launch.setProcessEnvironment(environment);
        launch.start(program, {path});
        launch.waitForFinished(60000);
    };
    const auto finish = [&](int code) {
        app.terminate();
        if (!app.waitForFinished(20000))
            app.kill();
        return code;
    };

    // The bar is the first window a signed-in start shows.
    if (!waitForWindow(QStringLiteral("."), 60000)) {
        std::printf("the application showed no window\n");
        return finish(1);
    }
    const double barShare = restShare(pid);
    const double residentBefore = residentMegabytes(pid);

    openFile(large);
    if (!waitForWindow(QStringLiteral("rest-1440p60"), 120000)) {
        std::printf("the 1440p60 editor did not open\n");
        return finish(1);
    }
    const double editorShare = restShare(pid);
    const double residentOne = residentMegabytes(pid);

    openFile(small);
    if (!waitForWindow(QStringLiteral("rest-1080p"), 120000)) {
        std::printf("the 1080p editor did not open\n");
        return finish(1);
    }
    const double twoEditorsShare = restShare(pid);
    const double residentTwo = residentMegabytes(pid);

    closeWindow(QStringLiteral("rest-1080p"));
    closeWindow(QStringLiteral("rest-1440p60"));
    const QDeadlineTimer closing(60000);
    while (!closing.hasExpired() && (!windowsTitled(QStringLiteral("rest-1080p")).isEmpty() ||
                                     !windowsTitled(QStringLiteral("rest-1440p60")).isEmpty()))
        waitMs(250);
    const double afterCloseShare = restShare(pid);
    const double residentAfter = residentMegabytes(pid);

    std::printf("\nrest over %d s after 5 s, %% of one core (reference: an idle Qt window "
                "%.2f %%)\n",
                restSeconds(), referenceShare);
    std::printf("  bar only, microphone metered  %6.2f %%   (goal <= 2 %%)\n", barShare);
    std::printf("  one paused editor (1440p60)   %6.2f %%   (goal <= 1 %% above the bar: %.2f %%)\n",
                editorShare, editorShare - barShare);
    std::printf("  two paused editors            %6.2f %%\n", twoEditorsShare);
    std::printf("  after closing both            %6.2f %%\n", afterCloseShare);
    std::printf("resident memory, MB\n");
    std::printf("  before the first editor       %7.0f\n", residentBefore);
    std::printf("  one editor (1440p60)          %7.0f   (goal <= 700)\n", residentOne);
    std::printf("  two editors (+1080p)          %7.0f\n", residentTwo);
    std::printf("  after closing both            %7.0f   (goal <= before + 150: %+.0f)\n",
                residentAfter, residentAfter - residentBefore);
    return finish(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--reference-window")
        return referenceWindow(argc, argv);
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString program = QFileInfo(QCoreApplication::applicationDirPath() +
                                      QStringLiteral("/../bin/frambolt"))
                                .absoluteFilePath();
    if (!QFileInfo(program).isExecutable()) {
        std::printf("no application at %s: build the frambolt target of this tree\n",
                    qPrintable(program));
        return 1;
    }
    return run(program, self);
}
