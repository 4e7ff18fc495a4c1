#pragma once

// Runs slow work (file reading, encoding, decoding, writing) on the global thread pool and
// hands its result back on the thread of `context`; nothing is delivered once `context` is
// gone.

#include "core/thread_hand_off.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <utility>

namespace frambolt {

template <class T>
void runOnWorker(QObject* context, std::function<T()> work, std::function<void(T)> then)
{
    QPointer<QObject> guard(context);
    startOnPool(*QThreadPool::globalInstance(),
                [guard, work = std::move(work), then = std::move(then)]() mutable {
                    auto result = std::make_shared<T>(work());
                    QObject* target = guard.data();
                    if (!target)
                        return;
                    invokeOnThreadOf(target, [guard, result, then = std::move(then)]() mutable {
                        if (guard)
                            then(std::move(*result));
                    });
                });
}

} // namespace frambolt
