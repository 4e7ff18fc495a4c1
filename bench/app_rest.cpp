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
// The long cases measure resident memory over minutes instead, each on an application started
// afresh on the metered bar; FRAMBOLT_BENCH_REST_LONG names them ("bar,editor,export" or "all"),
// and a run that names one measures no quick phase:
//   bar     the bar alone for 10 min: minute 10 against minute 1;
//   editor  after the bar's first minute, one 1440p60 editor played for 4 s, paused, closed:
//           3 s after its window went against before it opened, and the 5 min after that;
//   export  an editor on a 1080p30 recording (60 s; FRAMBOLT_BENCH_REST_EXPORT_SECONDS) exported
//           with the default options from its top bar's EXPORT and the panel's "Export Now":
//           10 s after the export ended against before it started.
// FRAMBOLT_BENCH_REST_HEAPTRACK=<file prefix> runs the application under heaptrack.
#include "core/log_file.h"
#include "platform/settings_store.h"
#include "platform/secret_store.h"
#include "support/auth_emulator.h"
#include "support/desktop_driver.h"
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
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRgb>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include <signal.h>

namespace {

using namespace frambolt;
using namespace frambolt::bench;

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
    // With FRAMBOLT_BENCH_REST_HEAPTRACK=<file prefix>, the application runs under heaptrack,
    // which writes every allocation to <prefix>.<pid>.zst for heaptrack_print; the figures are
    // then the application's own process's, heaptrack's helpers not counted.
    Application(QString program, QProcessEnvironment environment)
        : m_program(std::move(program)), m_environment(std::move(environment))
    {
        m_process.setProcessEnvironment(m_environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        const QString traced = qEnvironmentVariable("FRAMBOLT_BENCH_REST_HEAPTRACK");
        if (traced.isEmpty())
            m_process.start(m_program, {});
        else
            m_process.start(QStringLiteral("heaptrack"), {QStringLiteral("-o"), traced, m_program});
    }
    ~Application()
    {
        // Ended first under heaptrack, so that its trace is whole when heaptrack ends.
        if (pid() != m_process.processId())
            ::kill(pid_t(pid()), SIGTERM);
        m_process.terminate();
        if (!m_process.waitForFinished(60000))
            m_process.kill();
        m_process.waitForFinished();
    }

    // Started, and showing its first window (the bar, for a signed-in start).
    bool showsWindow()
    {
        return m_process.waitForStarted() && waitForWindow(QStringLiteral("."), 60000);
    }
    // The application's process: under heaptrack, the child of heaptrack's that runs it.
    qint64 pid() const
    {
        const qint64 started = m_process.processId();
        if (qEnvironmentVariableIsEmpty("FRAMBOLT_BENCH_REST_HEAPTRACK"))
            return started;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (line.contains("(frambolt)") && fields.size() > 1 &&
                fields[1].toLongLong() == started)
                return entry.toLongLong();
        }
        return started;
    }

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
        const QRect card = windowGeometry(id);
        clickAt(card.left() + card.width() - 118, card.top() + card.height() - 65);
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

// --- the long cases: resident memory over minutes ---

// The long cases a run measures instead of the quick phases: FRAMBOLT_BENCH_REST_LONG names
// them, separated by commas ("bar", "editor", "export"; "all" for the three). Unset: none.
QStringList longCases()
{
    const QString named = qEnvironmentVariable("FRAMBOLT_BENCH_REST_LONG");
    if (named == QStringLiteral("all"))
        return {QStringLiteral("bar"), QStringLiteral("editor"), QStringLiteral("export")};
    return named.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Length of the recording the export case exports, in seconds.
int exportSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("FRAMBOLT_BENCH_REST_EXPORT_SECONDS");
    return seconds > 0 ? seconds : 60;
}

// One line of the memory over time: minutes since `start`, resident and anonymous MB.
void printMemoryLine(const char* phase, qint64 pid, const QElapsedTimer& start)
{
    std::printf("  %-28s %6.1f min  resident %5.0f MB  anonymous %5.0f MB\n", phase,
                double(start.elapsed()) / 60000, residentMegabytes(pid), anonymousMegabytes(pid));
    std::fflush(stdout);
}

// Waits until `start` is `minutes` old, printing the memory every minute on the way.
void waitUntilMinute(const char* phase, qint64 pid, const QElapsedTimer& start, double minutes)
{
    const qint64 end = qint64(minutes * 60000);
    for (qint64 next = (start.elapsed() / 60000 + 1) * 60000; next < end; next += 60000) {
        waitMs(int(std::max<qint64>(next - start.elapsed(), 0)));
        printMemoryLine(phase, pid, start);
    }
    waitMs(int(std::max<qint64>(end - start.elapsed(), 0)));
}

// The metered bar alone for ten minutes from its first window: what it holds at minute 1, once
// it has settled, against minute 10.
bool measureBarOverMinutes(Application& app)
{
    QElapsedTimer start;
    start.start();
    std::printf("the recording bar alone, microphone metered\n");
    waitUntilMinute("bar", app.pid(), start, 1);
    const double minuteOne = residentMegabytes(app.pid());
    printMemoryLine("bar, minute 1", app.pid(), start);
    waitUntilMinute("bar", app.pid(), start, 10);
    const double minuteTen = residentMegabytes(app.pid());
    printMemoryLine("bar, minute 10", app.pid(), start);
    printGoal("  bar only, microphone metered, resident memory at minute 10 above minute 1",
              minuteTen - minuteOne, GoalOp::atMost, 10, "MB", 0);
    return true;
}

// One 1440p60 editor on the bar after its first minute, played for 4 s, paused, and closed:
// what the process holds 3 s after the window went, against the bar before it opened, and
// whether that rises over the next five minutes.
bool measureEditorCloseOverMinutes(Application& app, const Recordings& recordings)
{
    const qint64 pid = app.pid();
    QElapsedTimer start;
    start.start();
    std::printf("one 1440p60 editor, played and closed, on the metered bar\n");
    waitUntilMinute("bar", pid, start, 1);
    const double fresh = residentMegabytes(pid);
    printMemoryLine("before the editor", pid, start);
    app.open(recordings.large);
    if (!waitForWindow(QStringLiteral("rest-1440p60"), 120000)) {
        std::printf("the 1440p60 editor did not open\n");
        return false;
    }
    waitMs(2000);
    pressKey(QStringLiteral("rest-1440p60"), QStringLiteral("space"));
    waitMs(4000);
    pressKey(QStringLiteral("rest-1440p60"), QStringLiteral("space"));
    waitMs(20000);
    printMemoryLine("one editor, played, paused", pid, start);
    if (!closeWindows({QStringLiteral("rest-1440p60")}))
        return false;
    waitMs(3000);
    const double afterThree = residentMegabytes(pid);
    printMemoryLine("3 s after closing it", pid, start);
    waitUntilMinute("after closing it", pid, start, double(start.elapsed() + 5 * 60000) / 60000);
    const double afterFive = residentMegabytes(pid);
    printMemoryLine("5 min later", pid, start);
    printGoal("  3 s after closing a played 1440p60 editor, resident memory above fresh",
              afterThree - fresh, GoalOp::atMost, 150, "MB", 0);
    printGoal("  over the 5 min after that, resident memory rise", afterFive - afterThree,
              GoalOp::atMost, 10, "MB", 0);
    return true;
}

// Starts a video export from the editor titled `title` as a user does: its top bar's EXPORT
// and the options panel's "Export Now", both filled with the editor's indigo, EXPORT the
// rightmost indigo of the bar and "Export Now" the rightmost of the panel below it.
bool startExport(const QString& title)
{
    const QStringList windows = windowsTitled(title);
    if (windows.isEmpty())
        return false;
    const QRect window = windowGeometry(windows.front());
    const QRgb indigo = qRgb(89, 87, 214);
    const QRect bar(window.left() + window.width() / 2, window.top(), window.width() / 2, 90);
    const std::optional<QPoint> exportButton = rightmostOfColour(screenPicture(), bar, indigo);
    if (!exportButton)
        return false;
    clickAt(exportButton->x(), exportButton->y());
    waitMs(1500);
    const QRect panel(exportButton->x() - 400, exportButton->y() + 20, 460, 900);
    const std::optional<QPoint> exportNow = rightmostOfColour(screenPicture(), panel, indigo);
    if (!exportNow)
        return false;
    clickAt(exportNow->x(), exportNow->y());
    return true;
}

// Waits until the application's log says an export completed, at most `timeoutMs`.
bool waitForExportEnd(int timeoutMs)
{
    const QString log = QDir(LogFile::standardFolder()).filePath(QStringLiteral("frambolt.log"));
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll();
            if (text.contains("Editor: Export complete"))
                return true;
            if (text.contains("Editor: Export failed")) {
                std::printf("the export failed\n");
                return false;
            }
        }
        waitMs(1000);
    }
    std::printf("the export did not end\n");
    return false;
}

// One export of a 1080p30 recording from its open editor, with the application's default
// options: what the process holds 10 s after the export ended, against before it started.
bool measureExport(Application& app, const QString& recording)
{
    const qint64 pid = app.pid();
    QElapsedTimer start;
    start.start();
    std::printf("an export of a %d s 1080p30 recording from its editor\n", exportSeconds());
    const QString title = QFileInfo(recording).completeBaseName();
    app.open(recording);
    if (!waitForWindow(title, 120000)) {
        std::printf("the %s editor did not open\n", qPrintable(title));
        return false;
    }
    waitMs(20000);
    const double before = residentMegabytes(pid);
    printMemoryLine("editor, before the export", pid, start);
    if (!startExport(title)) {
        std::printf("could not start the export from the editor\n");
        return false;
    }
    QElapsedTimer exporting;
    exporting.start();
    double peak = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { peak = std::max(peak, residentMegabytes(pid)); });
    sampler.start(1000);
    if (!waitForExportEnd(60 * 60000))
        return false;
    sampler.stop();
    const double exportMinutes = double(exporting.elapsed()) / 60000;
    waitMs(10000);
    const double after = residentMegabytes(pid);
    printMemoryLine("10 s after the export", pid, start);
    std::printf("  the export took %.1f min, resident memory at most %.0f MB while it ran\n",
                exportMinutes, peak);
    printGoal("  10 s after a 1080p30 export, resident memory above before it", after - before,
              GoalOp::atMost, 100, "MB", 0);
    waitMs(60000);
    printMemoryLine("70 s after the export", pid, start);
    return true;
}

// The long cases named, each on an application of its own started afresh on the metered bar.
int runLongCases(const QStringList& cases, const QString& program,
                 const QProcessEnvironment& environment, const Recordings& recordings,
                 const test::TempHome& home)
{
    setMicrophoneIncluded(true);
    for (const QString& name : cases) {
        if (name != QStringLiteral("bar") && name != QStringLiteral("editor") &&
            name != QStringLiteral("export")) {
            std::printf("no long case %s (bar, editor, export)\n", qPrintable(name));
            return 1;
        }
        QString exported;
        if (name == QStringLiteral("export")) {
            exported = home.filePath(QStringLiteral("rest-export.mp4"));
            test::GeneratedVideo video;
            video.width = 1920;
            video.height = 1080;
            video.fps = 30;
            video.seconds = exportSeconds();
            video.extraArguments = {QStringLiteral("-preset"), QStringLiteral("ultrafast")};
            if (!test::generateVideo(exported, video)) {
                std::printf("ffmpeg could not make the recording to export\n");
                return 1;
            }
        }
        Application app(program, environment);
        if (!app.showsWindow()) {
            std::printf("the application showed no window\n");
            return 1;
        }
        std::printf("\napplication process %lld\n", app.pid());
        const bool measured = name == QStringLiteral("bar") ? measureBarOverMinutes(app)
                              : name == QStringLiteral("editor")
                                  ? measureEditorCloseOverMinutes(app, recordings)
                                  : measureExport(app, exported);
        if (!measured)
            return 1;
    }
    return 0;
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
    if (const QStringList cases = longCases(); !cases.isEmpty())
        return runLongCases(cases, program, environment, *recordings, home);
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
