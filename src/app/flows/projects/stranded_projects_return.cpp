/*
 * Moves stranded projects on a pool thread and reports the outcome through a future watcher on the
 * thread of the context object. The worker half touches only folders and returns a plain result;
 * the log and the alert are used only in the report, once the result is there.
 */
#include "app/flows/projects/stranded_projects_return.h"

#include "app/model/log/app_log.h"
#include "core/thread_hand_off.h"
#include "project/file_system.h"
#include "project/frambolt_media_folder.h"
#include "project/library/stranded_library_projects.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QStringList>
#include <QThreadPool>

namespace frambolt {
namespace {

// Runs on the worker. When either folder cannot be resolved the result is empty, which the report
// treats like a start with nothing stranded: no log line and no alert.
StrandedLibraryProjects returnFromLibrary()
{
    const auto projects = FileSystem::framboltProjectsDirectory();
    const auto json = FileSystem::framboltMediaDirectory(FramboltMediaFolder::json);
    if (!projects || !json)
        return {};
    return returnStrandedLibraryProjects(json->toLocalFile(), projects->toLocalFile());
}

// Needs at least one returned project, since front() on an empty list is undefined; the caller
// checks this. The folder named is that of the first project.
QString alertMessage(const StrandedLibraryProjects& outcome)
{
    QStringList names;
    for (const ReturnedLibraryProject& project : outcome.returned)
        names << QFileInfo(project.to).fileName();
    const QString folder = QFileInfo(outcome.returned.front().to).absolutePath();
    // The three values go into one arg call, which replaces them in a single pass, so a file name
    // containing "%1" stays as it is. One project reads "a project", three read "3 projects".
    return QStringLiteral("Earlier versions of Frambolt saved your edits of %1 in copies inside "
                          "the media library. They are now in %2, where Recent Projects lists "
                          "them: %3.")
        .arg(outcome.returned.size() == 1
                 ? QStringLiteral("a project")
                 : QStringLiteral("%1 projects").arg(outcome.returned.size()),
             folder, names.join(QStringLiteral(", ")));
}

} // namespace

void returnStrandedLibraryProjectsInBackground(AppLog& log,
                                               std::function<void(FramboltAlert)> presentAlert,
                                               QObject* context)
{
    auto* watcher = new QFutureWatcher<StrandedLibraryProjects>(context);
    const auto report = [&log, presentAlert = std::move(presentAlert), watcher] {
        const StrandedLibraryProjects outcome = watcher->result();
        // Deferred deletion, because this code runs inside the watcher's own finished signal.
        watcher->deleteLater();
        for (const ReturnedLibraryProject& project : outcome.returned)
            log.appendLog(QStringLiteral("Moved a project edited in the media library into "
                                         "Projects: %1 -> %2")
                              .arg(project.from, project.to));
        for (const QString& failure : outcome.failures)
            log.appendLog(failure);
        // Failures alone are only logged: no project moved and two failures give two log lines and
        // no alert.
        if (!outcome.returned.empty())
            presentAlert(
                FramboltAlert::make(QStringLiteral("Projects Moved"), alertMessage(outcome)));
    };
    // Connected before setFuture, so a quick worker cannot finish unheard. The context is both
    // parent and receiver: once it is gone the report, which uses the log, cannot run.
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, report);
    watcher->setFuture(runOnPool(*QThreadPool::globalInstance(), returnFromLibrary));
}

} // namespace frambolt
