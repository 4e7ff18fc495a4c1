#include "app/model/interrupted_recordings.h"

#include "app/model/app_model.h"
#include "app/model/log/app_log.h"
#include "capture/recording/recording_recovery.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

namespace frambolt {

void recoverInterruptedRecordingsInBackground(AppModel& model, QObject* context)
{
    auto* watcher = new QFutureWatcher<std::vector<RecoveredRecording>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [&model, watcher] {
        const std::vector<RecoveredRecording> recovered = watcher->result();
        watcher->deleteLater();
        if (recovered.empty())
            return;
        QStringList messages;
        for (const RecoveredRecording& recording : recovered) {
            messages << recoveredRecordingMessage(recording);
            model.appLog().appendLog(messages.back());
        }
        model.setActiveAlert(FramboltAlert::make(recovered.size() == 1
                                                     ? QStringLiteral("Recording Recovered")
                                                     : QStringLiteral("Recordings Recovered"),
                                                 messages.join(QLatin1Char('\n'))));
    });
    watcher->setFuture(QtConcurrent::run([] { return recoverInterruptedRecordings(); }));
}

} // namespace frambolt
