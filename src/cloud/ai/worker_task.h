#pragma once

// Runs slow work (file reading, encoding, decoding, writing) on the global thread pool and
// hands its result back on the thread of `context`; nothing is delivered once `context` is
// gone.

#include <QMetaObject>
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
    QThreadPool::globalInstance()->start(
        [guard, work = std::move(work), then = std::move(then)]() mutable {
            auto result = std::make_shared<T>(work());
            QObject* target = guard.data();
            if (!target)
                return;
            QMetaObject::invokeMethod(
                target,
                [guard, result, then = std::move(then)]() mutable {
                    if (guard)
                        then(std::move(*result));
                },
                Qt::QueuedConnection);
        });
}

} // namespace frambolt
