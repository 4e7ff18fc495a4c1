#pragma once

// The worker hand-off of the recording orchestrator, shared by its source files.

#include "app/flows/recording/recording_orchestrator.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/capture/capture_flow.h"

#include "core/thread_hand_off.h"

#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

namespace frambolt {

// The work and its result go over in an order ThreadSanitizer sees (core/thread_hand_off.h);
// the continuation runs on the main thread unless the orchestrator is gone by then.
template <typename Work, typename Then>
void RecordingOrchestrator::onWorker(QThreadPool& pool, Work work, Then then)
{
    runOnPoolThen(pool, std::move(work), this, std::move(then));
}

// Runs a step's completion when there is one.
inline void finish(const RecordingOrchestrator::Done& done)
{
    if (done)
        done();
}

} // namespace frambolt
