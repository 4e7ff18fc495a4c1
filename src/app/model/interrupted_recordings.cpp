/*
 * Runs the recovery on the global thread pool and reports its outcome through the log and one
 * alert. A future watcher carries the result back to the thread of the context object, where the
 * model is used.
 */
#include "app/model/interrupted_recordings.h"

#include "app/model/app_model.h"
#include "app/model/log/app_log.h"
#include "capture/recording/recording_recovery.h"
#include "core/thread_hand_off.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>

namespace frambolt {
namespace {

// The title says "Recovered" as soon as one recording was. One recovered and one empty recording
// count as two, giving the plural.
QString alertTitle(const InterruptedRecordingsRecovery& outcome)
{
    if (outcome.recovered.empty())
        return outcome.empty.size() == 1 ? QStringLiteral("Interrupted Recording Not Kept")
                                         : QStringLiteral("Interrupted Recordings Not Kept");
    const std::size_t count = outcome.recovered.size() + outcome.empty.size();
    return count == 1 ? QStringLiteral("Recording Recovered")
                      : QStringLiteral("Recordings Recovered");
}

} // namespace

void recoverInterruptedRecordingsInBackground(AppModel& model, QObject* context)
{
    // The watcher is a child of the context, so it goes when the context does and no report
    // follows. The model is captured by reference and must outlive the context.
    auto* watcher = new QFutureWatcher<InterruptedRecordingsRecovery>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [&model, watcher] {
        const InterruptedRecordingsRecovery outcome = watcher->result();
        watcher->deleteLater();
        // Nothing was interrupted, so no alert appears.
        if (outcome.recovered.empty() && outcome.empty.empty())
            return;
        QStringList messages;
        for (const RecoveredRecording& recording : outcome.recovered)
            messages << recoveredRecordingMessage(recording);
        for (const EmptyInterruptedRecording& recording : outcome.empty)
            messages << emptyRecordingMessage(recording);
        for (const QString& message : messages)
            model.appLog().appendLog(message);
        model.setActiveAlert(
            FramboltAlert::make(alertTitle(outcome), messages.join(QLatin1Char('\n'))));
    });
    // Set after connecting, so the finished signal cannot be missed.
    watcher->setFuture(
        runOnPool(*QThreadPool::globalInstance(), [] { return recoverInterruptedRecordings(); }));
}

} // namespace frambolt
