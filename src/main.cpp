#include "app/model/app_model.h"
#include "app/model/log/app_log_category.h"
#include "app/windows/shell/application_shell.h"
#include "app/windows/shell/first_window_log.h"
#include "app/windows/shell/leftover_work_files.h"
#include "app/windows/shell/single_instance.h"
#include "app/windows/shell/still_running_notice.h"
#include "cloud/updates/update_installation.h"
#include "core/log_file.h"
#include "core/process_allocator.h"
#include "core/process_exit.h"
#include "media/audio_reader.h"
#include "platform/desktop_session.h"
#include "project/timeline_waveform_cache.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

namespace {

int runApplication(int argc, char* argv[], const QElapsedTimer& sinceStart)
{
    // First of all, before a window, a log file or a hot key exists: one copy per user. The
    // lock is taken or refused in one step, so of two launches at once exactly one gets it.
    auto instanceLock = std::make_unique<frambolt::InstanceLock>(
        frambolt::InstanceLock::pathFor(frambolt::SingleInstance::defaultServerName()));
    instanceLock->tryLock();
    // Before any thread starts: one allocator arena, so what an editor or a recording freed can
    // go back to the system when it ends.
    frambolt::configureProcessAllocator();
    if (const auto platform = frambolt::qtPlatformToAskFor())
        qputenv("QT_QPA_PLATFORM", *platform);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Frambolt"));
    QApplication::setOrganizationName(QStringLiteral("Frambolt"));
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList files;
    for (const QString& argument : QApplication::arguments().mid(1))
        if (!argument.startsWith(QLatin1Char('-')))
            files << QFileInfo(argument).absoluteFilePath();

    // One copy per user: a later launch hands its files to the running copy and exits.
    auto instance = std::make_unique<frambolt::SingleInstance>(
        frambolt::SingleInstance::defaultServerName(), std::move(instanceLock));
    switch (instance->start(files)) {
    case frambolt::SingleInstance::Role::secondary: return 0;
    case frambolt::SingleInstance::Role::unanswered:
        qCWarning(frambolt::lcApp, "Frambolt: another copy is running but took no files; exiting");
        frambolt::showAnotherCopyStillRunning();
        return 1;
    case frambolt::SingleInstance::Role::failed:
        qCWarning(frambolt::lcApp,
                  "Frambolt: could not claim the single-instance socket; continuing alone");
        break;
    case frambolt::SingleInstance::Role::primary: break;
    }

    // Every log line of this run, the model's and Qt's, also goes to a file of the user's
    // state folder, rotated by size, for reading after a crash or a quit. The file stays the
    // process log until the process exits (lines of work that ends after the event loop, such
    // as the thread pool's, included), and a fatal signal still writes its last line.
    auto* logFile = new frambolt::LogFile(frambolt::LogFile::standardFolder());
    frambolt::LogFile::installProcessLog(logFile);
    frambolt::LogFile::installFatalSignalFlush();

    // Waveforms of timeline clips decode through the media layer.
    frambolt::TimelineWaveformCacheService::setDefaultPcmSource(frambolt::waveformPcmSource());

    frambolt::logFirstWindowShown(sinceStart);
    frambolt::ApplicationShell shell;
    instance->setQuitPolicy([&shell] {
        const auto& recording = shell.flows().captureFlow().recordingState();
        return !recording.isRecording && !recording.isCapturing && !recording.isStoppingRecording;
    });
    QObject::connect(
        instance.get(), &frambolt::SingleInstance::filesReceived, &shell,
        [&shell](const QStringList& received) {
            shell.model().appLog().appendLog(
                QStringLiteral("Received %1 file(s) from another launch").arg(received.size()));
            shell.handleLaunchRequest(received);
        });
    QObject::connect(instance.get(), &frambolt::SingleInstance::quitRequested, &app,
                     &QCoreApplication::quit);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &shell,
                     [&shell, &instance] { shell.aboutToQuit([&instance] { instance.reset(); }); });
    // What an export or an optimisation cut off by a kill left behind goes now, off this thread.
    frambolt::startLeftoverWorkFileCleanup(
        &shell, [&shell](const QString& line) { shell.model().appLog().appendLog(line); });
    shell.start();
    shell.openFiles(files);
    // A build started by the update helper reports that it came up once its event loop runs.
    QTimer::singleShot(0, [] { frambolt::markRunningBuildHealthy(); });
    const int status = QApplication::exec();
    qCInfo(frambolt::lcApp, "Frambolt's event loop ended with status %d", status);
    return status;
}

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    // Everything the run owned is destroyed, and saved, when runApplication returns.
    frambolt::endProcess(runApplication(argc, argv, sinceStart));
}
