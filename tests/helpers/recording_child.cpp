// The recording process the recording-survival tests kill and starve of disk space: the screen
// recorder of the application, with the microphone and the pointer trace, on the display and
// sound server of the environment (DISPLAY, PULSE_SERVER), into the captures folder of
// XDG_DATA_HOME or a given folder.
//
//   frambolt_recording_child record <fps> [<checkpoint ms>]
//     Records the whole display until killed, the pointer trace saved every <checkpoint ms>
//     (500 unless given) as MouseTraceCheckpoint saves it. Prints "started <path>", then every
//     tenth of a second "progress <seconds of picture written> <seconds of sound written> <seconds
//     since the first frame>" (frames a busy machine drops make the first fall behind the last).
//   frambolt_recording_child full-disk <folder> <kilobytes> <fps>
//     Mounts a tmpfs of that size on <folder> in a mount namespace of its own, records into it
//     until the disk is full, stops, and prints "elapsed <seconds since the first frame>",
//     "disk-full <ms from the failed write to the owner's word> <ahead>", "title <text>", "written
//     <seconds of picture written>", "reserve <bytes of disk held by the room kept for the
//     trace's last save>", "stopped <path>" (or "failed <reason>"), then "stream
//     <type>,<seconds>" per stream of the take as ffprobe reads it. <ahead> is 1 when the
//     owner's word reached the main thread ahead of a call posted to it at the failed write,
//     that is, when the word was on its way at once rather than after further work: unlike the
//     milliseconds, which a busy machine stretches, that holds however loaded the machine is.
//     The pointer trace runs with it, saved every half second, and is saved at the stop as the
//     application saves it, into the room kept for it ("trace-save ok" or "trace-save failed
//     <reason>"); the take is then printed as printTake says, the disk given room, the next
//     start's recovery run ("recovered <n>", "notes <n>") and the take printed again.
//     Exits 77 when no tmpfs can be mounted here.
//   frambolt_recording_child record-wayland <fps>
//     Records a Wayland desktop until killed, as the application does there: a screen-cast
//     session of the desktop's portal (on the session bus of the environment), its stream
//     through the screen recorder, the pointer trace from the stream's cursor metadata, saved
//     every half second. No sound. Prints "started <path>" and "progress" lines as record does
//     (the sound's seconds 0), or "failed <reason>".
//   frambolt_recording_child recover
//     Does what the application's next start does: finishes every interrupted recording and
//     prints its message, one line each (a take with nothing that plays, which goes to the
//     Trash, too).
//
// Its program name begins with "frambolt": a running one holds its recording notes.

#include "capture/mouse/mouse_trace_checkpoint.h"
#include "capture/mouse/mouse_trace_recorder.h"
#include "capture/mouse/pointer_source.h"
#include "capture/recording/recording_artifacts.h"
#include "capture/recording/recording_disk_space.h"
#include "capture/recording/recording_journal.h"
#include "capture/recording/recording_recovery.h"
#include "capture/screen/screen_capture_service.h"
#include "capture/wayland/wayland_screen_capture.h"
#include "platform/screen_cast/screen_cast_portal.h"
#include "capture/mouse/mouse_trace_reserve.h"
#include "project/file_system.h"
#include "project/mouse_trace_zoom_service.h"
#include "support/small_disk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string_view>

#include <sched.h>
#include <sys/mount.h>

using namespace frambolt;

namespace {

void print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

std::atomic<qint64> failedWriteAtMs{-1};
// Set on the main thread by the call posted there at the failed write.
bool failureCallArrived = false;
QElapsedTimer sinceStart;
QtMessageHandler defaultHandler = nullptr;

// Notes when the recorder logs its first failed write, the moment the disk was found full, and
// posts a call to the main thread behind whatever the recorder posted there before.
void watchLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    qint64 notYet = -1;
    if (message.contains(QLatin1String("Screen recording output failed")) &&
        failedWriteAtMs.compare_exchange_strong(notYet, sinceStart.elapsed()))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { failureCallArrived = true; }, Qt::QueuedConnection);
    if (defaultHandler)
        defaultHandler(type, context, message);
}

RecordingOptions displayWithMicrophone(int fps)
{
    RecordingOptions options;
    options.mode = CaptureMode::display;
    options.resolution = RecordingResolution::p720;
    options.frameRate = fps == 60 ? RecordingFrameRate::fps60 : RecordingFrameRate::fps30;
    options.includeMicrophone = true;
    return options;
}

// Records the display with the microphone and the pointer trace, its checkpoints every
// `checkpointMs`, until it is killed.
int record(int fps, int checkpointMs)
{
    ScreenCaptureService service;
    const auto folder = FileSystem::framboltOutputDirectory();
    if (!folder)
        return 3;
    auto started = service.startRecording(displayWithMicrophone(fps), folder->toLocalFile());
    if (!started) {
        print(QStringLiteral("failed ") + started.error().description());
        return 4;
    }
    MouseTraceRecorder trace(makeX11PointerSource());
    QThreadPool savePool;
    savePool.setMaxThreadCount(1);
    MouseTraceCheckpoint checkpoint([&trace](const QDateTime& at) { return trace.snapshot(at); },
                                    savePool);
    const QDateTime traceStart = QDateTime::currentDateTimeUtc();
    trace.start(displayWithMicrophone(fps), QRectF(0, 0, 1280, 720), traceStart);
    checkpoint.start(started->outputURL, checkpointMs);
    print(QStringLiteral("started ") + started->outputURL.toLocalFile());
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, [&] {
        const auto stats = service.recordingStats();
        if (!stats)
            return;
        std::int64_t sound = stats->audioFramesWritten.empty() ? 0 : stats->audioFramesWritten[0];
        print(QStringLiteral("progress %1 %2 %3")
                  .arg(double(stats->framesWritten) / fps)
                  .arg(double(sound) / 48000)
                  .arg(double(started->startedAt.value_or(QDateTime::currentDateTime())
                                  .msecsTo(QDateTime::currentDateTime())) /
                       1000));
    });
    progress.start(100);
    return QCoreApplication::exec();
}

// Prints the progress lines of a running recording every tenth of a second.
void printProgress(QTimer& progress, ScreenCaptureService& service,
                   const RecordingStartResult& started, int fps)
{
    QObject::connect(&progress, &QTimer::timeout, [&service, started, fps] {
        const auto stats = service.recordingStats();
        if (!stats)
            return;
        std::int64_t sound = stats->audioFramesWritten.empty() ? 0 : stats->audioFramesWritten[0];
        print(QStringLiteral("progress %1 %2 %3")
                  .arg(double(stats->framesWritten) / fps)
                  .arg(double(sound) / 48000)
                  .arg(double(started.startedAt.value_or(QDateTime::currentDateTime())
                                  .msecsTo(QDateTime::currentDateTime())) /
                       1000));
    });
    progress.start(100);
}

// Records the Wayland desktop's screen through its portal until it is killed.
int recordWayland(int fps)
{
    const auto folder = FileSystem::framboltOutputDirectory();
    if (!folder)
        return 3;
    RecordingOptions options;
    options.mode = CaptureMode::display;
    options.resolution = RecordingResolution::p720;
    options.frameRate = fps == 60 ? RecordingFrameRate::fps60 : RecordingFrameRate::fps30;
    ScreenCaptureService service;
    ScreenCastPortal portal;
    std::optional<WaylandScreenCapture> capture;
    std::unique_ptr<MouseTraceRecorder> trace;
    QThreadPool savePool;
    savePool.setMaxThreadCount(1);
    std::unique_ptr<MouseTraceCheckpoint> checkpoint;
    QTimer progress;
    portal.start(
        {},
        [&](const ScreenCastSession& session) {
            auto opened = openWaylandScreenCapture(session);
            if (!opened) {
                print(QStringLiteral("failed ") + opened.error());
                QCoreApplication::exit(4);
                return;
            }
            capture = std::move(*opened);
            service.useDesktopScreenStream(makePipeWireFrameSource(capture->feed), capture->frame);
            auto started = service.startRecording(options, folder->toLocalFile());
            if (!started) {
                print(QStringLiteral("failed ") + started.error().description());
                QCoreApplication::exit(4);
                return;
            }
            trace = std::make_unique<MouseTraceRecorder>(makePipeWirePointerSource(*capture));
            checkpoint = std::make_unique<MouseTraceCheckpoint>(
                [&trace](const QDateTime& at) { return trace->snapshot(at); }, savePool);
            trace->start(options, started->captureAreaOnScreen, QDateTime::currentDateTimeUtc());
            checkpoint->start(started->outputURL, 500);
            print(QStringLiteral("started ") + started->outputURL.toLocalFile());
            printProgress(progress, service, *started, fps);
        },
        [](const ScreenCastFailure& failure) {
            print(QStringLiteral("failed ") + failure.message);
            QCoreApplication::exit(4);
        });
    return QCoreApplication::exec();
}

// A mount namespace of our own with a tmpfs of `kilobytes` on `folder`; the process must
// still be single-threaded.
bool mountSmallDisk(const QByteArray& folder, int kilobytes)
{
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
    return ::mount("tmpfs", folder.constData(), "tmpfs", 0, options.constData()) == 0;
}

// The top-level boxes of a movie file, in file order.
QStringList topLevelBoxes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList boxes;
    for (qint64 at = 0; at + 8 <= file.size();) {
        file.seek(at);
        const QByteArray header = file.read(16);
        quint64 size = 0;
        for (int i = 0; i < 4; ++i)
            size = (size << 8) | quint8(header[i]);
        if (size == 1 && header.size() == 16) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | quint8(header[i]);
        }
        boxes << QString::fromLatin1(header.mid(4, 4));
        if (size < 8)
            break;
        at += qint64(size);
    }
    return boxes;
}

// What the take is as its user finds it: "stream <type>,<seconds>" per stream as ffprobe reads
// it, "strict <0|1>" (a decode that stops at the first error passes), "boxes <types>",
// "trace <seconds of the last pointer sample> <seconds the trace says it recorded>" from its
// sidecar (or "trace none"), and "reserves <n>": the files of room kept for a trace's save
// left in the take's folder.
void printTake(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_type,duration"), QStringLiteral("-of"),
                 QStringLiteral("csv=p=0"), path});
    probe.waitForFinished(30'000);
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            print(QStringLiteral("stream ") + QString::fromUtf8(line.trimmed()));
    QProcess strict;
    strict.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-xerror", "-i", path, "-f", "null", "-"});
    strict.waitForFinished(60'000);
    const bool passed = strict.exitStatus() == QProcess::NormalExit && strict.exitCode() == 0 &&
                        strict.readAllStandardError().trimmed().isEmpty();
    print(QStringLiteral("strict %1").arg(passed ? 1 : 0));
    print(QStringLiteral("boxes ") + topLevelBoxes(path).join(' '));
    const auto sidecar = MouseTraceZoomService::exactSidecarURL(QUrl::fromLocalFile(path));
    QFile file(sidecar ? sidecar->toLocalFile() : QString());
    std::optional<MouseTraceFile> trace;
    if (file.open(QIODevice::ReadOnly))
        if (auto decoded = decodeMouseTraceFile(file.readAll()))
            trace = std::move(*decoded);
    if (trace && trace->cursorSamples && !trace->cursorSamples->empty())
        print(QStringLiteral("trace %1 %2")
                  .arg(trace->cursorSamples->back().timeOffsetSeconds)
                  .arg(trace->recordedDurationSeconds));
    else
        print(QStringLiteral("trace none"));
    const QFileInfo take(path);
    print(QStringLiteral("reserves %1")
              .arg(take.dir()
                       .entryList({QFileInfo(MouseTraceReserve::pathFor(path)).fileName()},
                                  QDir::Files | QDir::Hidden)
                       .size()));
}

int fullDisk(const QString& folder, int fps)
{
    ScreenCaptureService service;
    MouseTraceRecorder traceRecorder(makeX11PointerSource());
    QThreadPool savePool;
    savePool.setMaxThreadCount(1);
    MouseTraceCheckpoint checkpoint(
        [&traceRecorder](const QDateTime& at) { return traceRecorder.snapshot(at); }, savePool);
    bool stopped = false;
    QDateTime firstFrameAt;
    QString take;
    service.onRecordingDiskFull = [&](const QString& full) {
        print(QStringLiteral("elapsed %1")
                  .arg(double(firstFrameAt.msecsTo(QDateTime::currentDateTime())) / 1000));
        print(QStringLiteral("disk-full %1 %2")
                  .arg(sinceStart.elapsed() - failedWriteAtMs.load())
                  .arg(failureCallArrived ? 0 : 1));
        print(QStringLiteral("title ") + diskFullStopTitle(full));
        if (const auto stats = service.recordingStats())
            print(QStringLiteral("written %1").arg(double(stats->framesWritten) / fps));
        print(QStringLiteral("reserve %1")
                  .arg(test::allocatedDiskBytes(MouseTraceReserve::pathFor(take))));
        // What the application's stop does with the trace: the whole of it taken at the stop,
        // the room kept for it released once the take is cut back, and saved beside the take,
        // on the full disk, for the take's length.
        const std::shared_ptr<MouseTraceReserve> reserve = checkpoint.stop();
        savePool.waitForDone();
        auto trace = traceRecorder.stop(QDateTime::currentDateTimeUtc());
        auto result = service.stopRecording();
        if (reserve)
            reserve->release();
        print(result ? QStringLiteral("stopped ") + *result
                     : QStringLiteral("failed ") + result.error().description());
        if (result) {
            const double duration = loadedMediaDuration(QUrl::fromLocalFile(*result));
            if (trace) {
                trace->endedAt = trace->startedAt.addMSecs(qint64(std::llround(duration * 1000.0)));
                trace->samples = extendedMouseTraceSamples(std::move(trace->samples), duration);
                trace->cursorSamples =
                    extendedMouseTraceSamples(std::move(trace->cursorSamples), duration);
                const auto saved =
                    MouseTraceZoomService::save(*trace, QUrl::fromLocalFile(*result), duration);
                print(saved ? QStringLiteral("trace-save ok")
                            : QStringLiteral("trace-save failed ") + saved.error().description());
            }
            // The disk goes with this process's mount namespace: the take is read here.
            printTake(*result);
            // Room comes back, and the next start runs its recovery.
            ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT,
                    "size=262144k");
            print(QStringLiteral("recovered %1")
                      .arg(recoverInterruptedRecordings().recovered.size()));
            print(QStringLiteral("notes %1").arg(RecordingJournal().notes().size()));
            printTake(*result);
        }
        print(QStringLiteral("end"));
        stopped = true;
        QCoreApplication::quit();
    };
    auto started = service.startRecording(displayWithMicrophone(fps), folder);
    if (!started) {
        print(QStringLiteral("failed ") + started.error().description());
        return 4;
    }
    firstFrameAt = started->startedAt.value_or(QDateTime::currentDateTime());
    take = started->outputURL.toLocalFile();
    traceRecorder.start(displayWithMicrophone(fps), QRectF(0, 0, 1280, 720),
                        started->startedAt.value_or(QDateTime::currentDateTimeUtc()));
    checkpoint.start(started->outputURL, 500);
    print(QStringLiteral("started ") + started->outputURL.toLocalFile());
    QTimer::singleShot(120'000, [] { QCoreApplication::exit(5); });
    const int code = QCoreApplication::exec();
    return stopped ? 0 : code;
}

} // namespace

int main(int argc, char** argv)
{
    sinceStart.start();
    if (argc == 5 && std::string_view(argv[1]) == "full-disk") {
        // Before Qt starts any thread: unshare needs a single-threaded process.
        if (!mountSmallDisk(argv[2], std::atoi(argv[3])))
            return 77;
        QCoreApplication app(argc, argv);
        defaultHandler = qInstallMessageHandler(watchLog);
        return fullDisk(QString::fromLocal8Bit(argv[2]), std::atoi(argv[4]));
    }
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == "record-wayland")
        return recordWayland(std::atoi(argv[2]));
    if ((argc == 3 || argc == 4) && std::string_view(argv[1]) == "record")
        return record(std::atoi(argv[2]), argc == 4 ? std::atoi(argv[3]) : 500);
    if (argc == 2 && std::string_view(argv[1]) == "recover") {
        const InterruptedRecordingsRecovery outcome = recoverInterruptedRecordings();
        for (const RecoveredRecording& recording : outcome.recovered)
            print(recoveredRecordingMessage(recording));
        for (const EmptyInterruptedRecording& recording : outcome.empty)
            print(emptyRecordingMessage(recording));
        forgetAnnouncedRecoveries(outcome.recovered);
        return 0;
    }
    return 2;
}
