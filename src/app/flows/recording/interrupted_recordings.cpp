/*
 * Recovers interrupted recordings on a pool thread, then logs each outcome and gathers them all
 * into a single alert. The result returns through a future watcher tied to the context object, so
 * the log and the alert are used only while that object lives.
 */
#include "app/flows/recording/interrupted_recordings.h"

#include "app/model/log/app_log.h"
#include "capture/recording/recording_recovery.h"
#include "core/thread_hand_off.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>

namespace frambolt {
namespace {

// Expects at least one entry in either list, which the report checks first. Any recovered take
// decides the wording, and the count covers both lists: one recovered and one empty give
// "Recordings Recovered", a single empty one alone "Interrupted Recording Not Kept".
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

void recoverInterruptedRecordingsInBackground(AppLog& log,
                                              std::function<void(FramboltAlert)> presentAlert,
                                              QObject* context)
{
    auto* watcher = new QFutureWatcher<InterruptedRecordingsRecovery>(context);
    const auto report = [&log, presentAlert = std::move(presentAlert), watcher] {
        const InterruptedRecordingsRecovery outcome = watcher->result();
        watcher->deleteLater();
        if (outcome.recovered.empty() && outcome.empty.empty())
            return;
        // Recovered takes come first, then the empty ones; two and one make three log lines but
        // one alert of three lines.
        QStringList messages;
        for (const RecoveredRecording& recording : outcome.recovered)
            messages << recoveredRecordingMessage(recording);
        for (const EmptyInterruptedRecording& recording : outcome.empty)
            messages << emptyRecordingMessage(recording);
        for (const QString& message : messages)
            log.appendLog(message);
        // Shown before the recoveries are forgotten. If the context goes away before this report
        // runs, neither happens.
        presentAlert(FramboltAlert::make(alertTitle(outcome), messages.join(QLatin1Char('\n'))));
        // Said: no later start says it again.
        forgetAnnouncedRecoveries(outcome.recovered);
    };
    // Connecting before setFuture keeps a fast recovery from finishing before anyone listens.
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, report);
    watcher->setFuture(
        runOnPool(*QThreadPool::globalInstance(), [] { return recoverInterruptedRecordings(); }));
}

} // namespace frambolt
