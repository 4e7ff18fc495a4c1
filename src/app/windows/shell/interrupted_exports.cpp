/*
 * Takes the notes of unfinished exports on a pool thread and reports them back on the thread of
 * `context`, as one log line each and a single alert for all.
 */
#include "app/windows/shell/interrupted_exports.h"

#include "app/model/log/app_log.h"
#include "app/model/app_model.h"
#include "export/jobs/export_journal.h"
#include "core/thread_hand_off.h"

#include <QFutureWatcher>
#include <QStringList>
#include <QThreadPool>

namespace frambolt {

void reportInterruptedExportsInBackground(AppModel& model, QObject* context)
{
    using Taken = std::vector<ExportJournal::Interrupted>;
    // The watcher is a child of `context` and the handler is bound to it, so neither survives it;
    // `model` is held by reference and must live at least as long.
    auto* watcher = new QFutureWatcher<Taken>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [&model, watcher] {
        const Taken taken = watcher->result();
        watcher->deleteLater();
        if (taken.empty())
            return;
        QStringList messages;
        for (const ExportJournal::Interrupted& interrupted : taken) {
            messages << interruptedExportMessage(interrupted);
            model.appLog().appendLog(QStringLiteral("Interrupted export: ") + messages.back());
        }
        // One alert covers them all: two interrupted exports give the plural title and two lines
        // of text.
        model.setActiveAlert(FramboltAlert::make(taken.size() == 1
                                                     ? QStringLiteral("Export Did Not Finish")
                                                     : QStringLiteral("Exports Did Not Finish"),
                                                 messages.join(QLatin1Char('\n'))));
    });
    // Set after the handler is connected, so even a task that ends quickly is noticed.
    watcher->setFuture(runOnPool(*QThreadPool::globalInstance(),
                                 [] { return ExportJournal().takeInterrupted(); }));
}

} // namespace frambolt
