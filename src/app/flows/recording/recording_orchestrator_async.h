#pragma once

// The worker hand-off of the recording orchestrator, shared by its source files.

#include "app/flows/recording/recording_orchestrator.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/capture/capture_flow.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

namespace frambolt {

// The continuation is in place before the work is queued: the worker that finishes the work
// finds it there in the order of the pool's hand-off, not only through the future's lock
// inside Qt, which ThreadSanitizer cannot see.
template <typename Work, typename Then>
void RecordingOrchestrator::onWorker(QThreadPool& pool, Work work, Then then)
{
    auto promise = std::make_shared<QPromise<std::invoke_result_t<Work&>>>();
    promise->future().then(this, std::move(then));
    pool.start([promise, work = std::move(work)]() mutable {
        promise->start();
        promise->addResult(work());
        promise->finish();
    });
}

// Runs a step's completion when there is one.
inline void finish(const RecordingOrchestrator::Done& done)
{
    if (done)
        done();
}

} // namespace frambolt
