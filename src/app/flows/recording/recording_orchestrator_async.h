#pragma once

// The worker hand-off of the recording orchestrator, shared by its source files.

#include "app/flows/recording/recording_orchestrator.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/capture/capture_flow.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace frambolt {

template <typename Work, typename Then>
void RecordingOrchestrator::onWorker(QThreadPool& pool, Work work, Then then)
{
    QtConcurrent::run(&pool, std::move(work)).then(this, std::move(then));
}

// Runs a step's completion when there is one.
inline void finish(const RecordingOrchestrator::Done& done)
{
    if (done)
        done();
}

} // namespace frambolt
