// The application at rest, measured on the real program (bin/frambolt of this build tree) started
// as scripts/run starts it: against the local identity emulator, signed in (the session is put
// in a private Secret Service beforehand, as a previous sign-in leaves it), under openbox on the
// display it is given, with a private sound server whose microphone is metered as a user's is:
// a null sink that a player (the ffmpeg tool playing pink noise in real time) feeds, and the
// remapped monitor of that sink as the default source. Each phase waits 5 s and then samples
// /proc/<pid>/stat for 20 s (FRAMBOLT_BENCH_REST_SECONDS):
//   (a) only the recording bar, once with the microphone off and once on (its meter live);
//   (b) one editor on a 1440p60 HEVC recording, played for 4 s and paused, and after closing
//       it;
//   (c) two paused editors, on that recording again and on a 1080p one, and after closing both;
//   resident memory before the first editor and at the end of each phase.
// Before the editors, on the fresh bar: one 12 s display recording started with the display
// shortcut and RECORD, stopped with Escape, its card closed with "Save to Desktop"; resident
// memory fresh, with the card up, and after the card closed (no editor opened).
// The reference is a bare Qt window of the editor's size shown by this program's own binary
// (`--reference-window`) over the same span: what an idle toolkit window costs here.
// Run it on a display large enough for the editors:
//   xvfb-run -a -s "-screen 0 2560x1440x24" build/release/bench/bench_app_rest
#include "platform/settings_store.h"
#include "platform/secret_store.h"
#include "support/auth_emulator.h"
#include "support/goal_line.h"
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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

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
    return QJsonDocument(
               QJsonObject{{QStringLiteral("uid"), uid},
                           {QStringLiteral("refreshToken"), refresh},
                           {QStringLiteral("email"), QStringLiteral("rest@example.test")}})
        .toJson(QJsonDocument::Compact);
}

// The visible X windows whose title matches the regular expression `title`.
QStringList windowsTitled(const QString& title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), title});
    search.waitForFinished(10000);
    return QString::fromLatin1(search.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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

// Presses `key` in the window titled `title`, activated first as a user's click would.
void pressKey(const QString& title, const QString& key)
{
    for (const QString& id : windowsTitled(title))
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id,
                           QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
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

// The sound a user's microphone hears while a player plays into the null sink it listens to:
// pink noise played in real time by the ffmpeg tool, until the object is destroyed.
class SoundPlayer {
public:
    SoundPlayer()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                         QStringLiteral("error"), QStringLiteral("-re"), QStringLiteral("-f"),
                         QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("anoisesrc=color=pink:amplitude=0.3:sample_rate=48000"),
                         QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-f"),
                         QStringLiteral("pulse"), QStringLiteral("-device"),
                         QStringLiteral("capx_null"), QStringLiteral("bench player")});
    }
    ~SoundPlayer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool isPlaying()
    {
        return m_process.waitForStarted() && m_process.state() == QProcess::Running;
    }

private:
    QProcess m_process;
};

void setMicrophoneIncluded(bool included)
{
    SettingsStore settings(SettingsStore::standardFilePath());
    settings.setValue(QStringLiteral("frambolt.pref.includeMicrophone"), included);
    settings.sync();
}

// The application as one run of it: started signed in, ended by the destructor.
class Application {
public:
    Application(QString program, QProcessEnvironment environment)
        : m_program(std::move(program)), m_environment(std::move(environment))
    {
        m_process.setProcessEnvironment(m_environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(m_program, {});
    }
    ~Application()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(20000))
            m_process.kill();
        m_process.waitForFinished();
    }

    // Started, and showing its first window (the bar, for a signed-in start).
    bool showsWindow()
    {
        return m_process.waitForStarted() && waitForWindow(QStringLiteral("."), 60000);
    }
    qint64 pid() const { return m_process.processId(); }

    // A second launch hands its file to the running copy, as a file manager's would.
    void open(const QString& path) const
    {
        QProcess launch;
        launch.setProcessEnvironment(m_environment);
        launch.start(m_program, {path});
        launch.waitForFinished(60000);
    }

private:
    QString m_program;
    QProcessEnvironment m_environment;
    QProcess m_process;
};

struct Recordings {
    QString large; // 1440p60 HEVC
    QString small; // 1080p30 H.264
};

std::optional<Recordings> makeRecordings(const test::TempHome& home)
{
    const Recordings recordings{home.filePath(QStringLiteral("rest-1440p60.mp4")),
                                home.filePath(QStringLiteral("rest-1080p.mp4"))};
    test::GeneratedVideo video;
    video.width = 2560;
    video.height = 1440;
    video.fps = 60;
    video.seconds = 6;
    video.videoCodec = QStringLiteral("libx265");
    video.extraArguments = {QStringLiteral("-preset"),      QStringLiteral("ultrafast"),
                            QStringLiteral("-tag:v"),       QStringLiteral("hvc1"),
                            QStringLiteral("-x265-params"), QStringLiteral("log-level=error")};
    bool made = test::generateVideo(recordings.large, video);
    video.width = 1920;
    video.height = 1080;
    video.fps = 30;
    video.seconds = 10;
    video.videoCodec = QStringLiteral("libx264");
    video.extraArguments = {QStringLiteral("-preset"), QStringLiteral("ultrafast")};
    made = made && test::generateVideo(recordings.small, video);
    if (!made)
        return std::nullopt;
    return recordings;
}

struct Figures {
    double residentFresh = 0;     // the bar, signed in, before any recording
    double residentWithCard = 0;  // after the recording, its card up
    double residentAfterCard = 0; // after the card closed
    double referenceShare = 0;
    double barMicrophoneOff = 0;
    double barShare = 0;
    double playingShare = 0; // while the 1440p60 editor played
    double editorShare = 0;
    double afterPlayedShare = 0;
    double twoEditorsShare = 0;
    double afterCloseShare = 0;
    double residentBefore = 0;
    double residentOne = 0;
    double residentAfterPlayed = 0;
    double residentTwo = 0;
    double residentAfter = 0;
};

// Closes the windows with these titles and waits until none is shown.
bool closeWindows(const QStringList& titles)
{
    for (const QString& title : titles)
        closeWindow(title);
    const QDeadlineTimer closing(60000);
    const auto anyShown = [&] {
        return std::ranges::any_of(titles,
                                   [](const QString& t) { return !windowsTitled(t).isEmpty(); });
    };
    while (!closing.hasExpired() && anyShown())
        waitMs(250);
    if (anyShown())
        std::printf("the editors did not close\n");
    return !anyShown();
}

// The recording's card, once it is up: the window of the capture preview.
const QString kCardTitle = QStringLiteral("^Capture preview$");

bool waitForNoWindow(const QString& title, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (windowsTitled(title).isEmpty())
            return true;
        waitMs(250);
    }
    return false;
}

// One display recording on the fresh bar, as a user makes one and keeps it without editing:
// the display shortcut, RECORD (Shift+Return), 12 s, Escape, and "Save to Desktop" on the card.
bool measureRecording(Application& app, Figures& figures)
{
    const qint64 pid = app.pid();
    waitMs(5000);
    figures.residentFresh = residentMegabytes(pid);
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("key"), QStringLiteral("ctrl+shift+grave")});
    if (!waitForWindow(QStringLiteral("^Frambolt display selection$"), 30000)) {
        std::printf("the display picker did not open\n");
        return false;
    }
    waitMs(500);
    pressKey(QStringLiteral("^Frambolt display selection$"), QStringLiteral("shift+Return"));
    if (!waitForNoWindow(QStringLiteral("^Frambolt display selection$"), 30000)) {
        std::printf("the display picker did not start the recording\n");
        return false;
    }
    waitMs(12000);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    if (!waitForWindow(kCardTitle, 120000)) {
        std::printf("the recording's card did not come up\n");
        return false;
    }
    waitMs(5000);
    figures.residentWithCard = residentMegabytes(pid);
    // "Save to Desktop" lies 118 from the panel's right edge and 65 from its bottom (the card
    // sits inside the panel's transparent margins).
    for (const QString& id : windowsTitled(kCardTitle)) {
        QProcess geometry;
        geometry.start(QStringLiteral("xdotool"),
                       {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        geometry.waitForFinished(10000);
        int width = 0;
        int height = 0;
        for (const QByteArray& line : geometry.readAllStandardOutput().split('\n')) {
            if (line.startsWith("WIDTH="))
                width = line.mid(6).toInt();
            if (line.startsWith("HEIGHT="))
                height = line.mid(7).toInt();
        }
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                           QString::number(width - 118), QString::number(height - 65),
                           QStringLiteral("click"), QStringLiteral("1")});
    }
    if (!waitForNoWindow(kCardTitle, 30000)) {
        std::printf("the recording's card did not close\n");
        return false;
    }
    waitMs(8000);
    figures.residentAfterCard = residentMegabytes(pid);
    return true;
}

// The editors' phases on a running application whose bar meters the microphone.
bool measureEditors(Application& app, const Recordings& recordings, Figures& figures)
{
    const qint64 pid = app.pid();
    figures.barShare = restShare(pid);
    figures.residentBefore = residentMegabytes(pid);

    app.open(recordings.large);
    if (!waitForWindow(QStringLiteral("rest-1440p60"), 120000)) {
        std::printf("the 1440p60 editor did not open\n");
        return false;
    }
    // Played for a few seconds, as a user looks at what they recorded, and paused again.
    waitMs(2000);
    pressKey(QStringLiteral("rest-1440p60"), QStringLiteral("space"));
    const auto playStart = processSeconds(pid);
    waitMs(4000);
    const auto playEnd = processSeconds(pid);
    pressKey(QStringLiteral("rest-1440p60"), QStringLiteral("space"));
    if (playStart && playEnd)
        figures.playingShare = (*playEnd - *playStart) / 4 * 100;
    figures.editorShare = restShare(pid);
    figures.residentOne = residentMegabytes(pid);

    // What the played editor leaves behind once it is closed.
    if (!closeWindows({QStringLiteral("rest-1440p60")}))
        return false;
    figures.afterPlayedShare = restShare(pid);
    figures.residentAfterPlayed = residentMegabytes(pid);

    for (const QString& path : {recordings.large, recordings.small}) {
        app.open(path);
        const QString title = QFileInfo(path).completeBaseName();
        if (!waitForWindow(title, 120000)) {
            std::printf("the %s editor did not open\n", qPrintable(title));
            return false;
        }
    }
    figures.twoEditorsShare = restShare(pid);
    figures.residentTwo = residentMegabytes(pid);

    if (!closeWindows({QStringLiteral("rest-1080p"), QStringLiteral("rest-1440p60")}))
        return false;
    figures.afterCloseShare = restShare(pid);
    figures.residentAfter = residentMegabytes(pid);
    return true;
}

void printFigures(const Figures& figures)
{
    std::printf("\nrest over %d s after 5 s, %% of one core (reference: an idle Qt window "
                "%.2f %%)\n",
                restSeconds(), figures.referenceShare);
    std::printf("  bar only, microphone off      %6.2f %%\n", figures.barMicrophoneOff);
    std::printf("  bar only, microphone metered  %6.2f %%\n", figures.barShare);
    std::printf("  one paused editor (1440p60)   %6.2f %%\n", figures.editorShare);
    std::printf("  (the 1440p60 editor playing   %6.0f %%: it played)\n", figures.playingShare);
    std::printf("  after closing it              %6.2f %%\n", figures.afterPlayedShare);
    std::printf("  two paused editors (+1080p)   %6.2f %%\n", figures.twoEditorsShare);
    std::printf("  after closing both            %6.2f %%\n", figures.afterCloseShare);
    std::printf("resident memory, MB\n");
    std::printf("  fresh bar                     %7.0f\n", figures.residentFresh);
    std::printf("  a 12 s recording, card up     %7.0f\n", figures.residentWithCard);
    std::printf("  after closing its card        %7.0f\n", figures.residentAfterCard);
    std::printf("  before the first editor       %7.0f\n", figures.residentBefore);
    std::printf("  one editor (1440p60, played)  %7.0f\n", figures.residentOne);
    std::printf("  after closing it              %7.0f\n", figures.residentAfterPlayed);
    std::printf("  two editors (1440p60, 1080p)  %7.0f\n", figures.residentTwo);
    std::printf("  after closing both            %7.0f\n", figures.residentAfter);
    std::printf("goals\n");
    using frambolt::bench::GoalOp;
    using frambolt::bench::printGoal;
    printGoal("  bar only, microphone metered, share of a core", figures.barShare, GoalOp::atMost,
              1, "%");
    // Every phase of the rest has the wider bound.
    for (const auto& [phase, share] :
         {std::pair{"bar only, microphone off", figures.barMicrophoneOff},
          std::pair{"after closing the editor", figures.afterPlayedShare},
          std::pair{"two paused editors", figures.twoEditorsShare},
          std::pair{"after closing both", figures.afterCloseShare}})
        printGoal(std::string("  ") + phase + ", share of a core", share, GoalOp::atMost, 2, "%");
    printGoal("  one paused editor (1440p60) above the bar, share of a core",
              figures.editorShare - figures.barShare, GoalOp::atMost, 1, "%");
    printGoal("  after a 12 s recording and its card, resident memory above fresh",
              figures.residentAfterCard - figures.residentFresh, GoalOp::atMost, 50, "MB", 0);
    printGoal("  one editor (1440p60, played), resident memory", figures.residentOne,
              GoalOp::atMost, 700, "MB", 0);
    printGoal("  after closing it, resident memory above before",
              figures.residentAfterPlayed - figures.residentBefore, GoalOp::atMost, 150, "MB", 0);
    printGoal("  after closing both, resident memory above before",
              figures.residentAfter - figures.residentBefore, GoalOp::atMost, 150, "MB", 0);
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at the end %.2f %.2f %.2f (a shared machine's load moves the "
                    "shares)\n",
                    load[0], load[1], load[2]);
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
            << QStringLiteral("module-remap-source source_name=rest_mic master=capx_null.monitor"),
        QStringLiteral("rest_mic"));
    if (!sound.isRunning()) {
        std::printf("no private sound server\n");
        return 1;
    }
    SoundPlayer player;
    if (!player.isPlaying()) {
        std::printf("the ffmpeg tool could not play into the sound server\n");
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
    const std::optional<Recordings> recordings = makeRecordings(home);
    if (!recordings) {
        std::printf("ffmpeg could not make the recordings\n");
        return 1;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(emulator.applicationEnvironment());
    // A temporary folder of its own: the single-instance socket lives there, and another
    // copy of the application on this machine (another bench, another user's session as the
    // same user) would otherwise take this one's launches.
    const QString temporary = home.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    Figures figures;

    // The reference first, alone.
    QProcess reference;
    reference.setProcessEnvironment(environment);
    reference.start(self, {QStringLiteral("--reference-window")});
    reference.waitForStarted();
    figures.referenceShare = restShare(reference.processId());
    reference.kill();
    reference.waitForFinished();

    // The bar without its microphone: what the meter's cost is read beside.
    setMicrophoneIncluded(false);
    {
        Application app(program, environment);
        if (!app.showsWindow()) {
            std::printf("the application showed no window (microphone off)\n");
            return 1;
        }
        figures.barMicrophoneOff = restShare(app.pid());
    }
    // The bar meters the microphone, as for a user who records with one.
    setMicrophoneIncluded(true);
    Application app(program, environment);
    if (!app.showsWindow()) {
        std::printf("the application showed no window\n");
        return 1;
    }
    if (!measureRecording(app, figures) || !measureEditors(app, *recordings, figures))
        return 1;
    printFigures(figures);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--reference-window")
        return referenceWindow(argc, argv);
    // The recordings are made once per machine, where the tests keep theirs.
    if (!qEnvironmentVariableIsSet("FRAMBOLT_TEST_MEDIA_CACHE") &&
        qEnvironmentVariableIsSet("HOME"))
        qputenv("FRAMBOLT_TEST_MEDIA_CACHE", qgetenv("HOME") + "/.cache/frambolt/test-media");
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString program =
        QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/frambolt"))
            .absoluteFilePath();
    if (!QFileInfo(program).isExecutable()) {
        std::printf("no application at %s: build the frambolt target of this tree\n",
                    qPrintable(program));
        return 1;
    }
    return run(program, self);
}
