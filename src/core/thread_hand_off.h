#pragma once

// Work handed to another thread through Qt's queues: a task on a thread pool, a call queued to
// an object's thread. Qt orders what the queuing thread did before the work runs with locks
// inside the library, which ThreadSanitizer does not see (the library is not instrumented), so
// a plain lambda's captures, written on one thread and read on the other, look raced whenever
// the receiving thread was already awake and took the work from Qt's queue itself.
//
// A HandOff carries the work with an order of its own that the sanitizer sees: once the work
// sits where it will run from (each move or copy puts it there), the queuing thread passes a
// std::mutex, and the receiving thread passes the same mutex before it reads any of the work,
// calls it or destroys it, and again once the call returns. The mutexes are static, made before
// any thread runs, and chosen by the work's own address, so the receiving side reads nothing to
// find its one. Outside the sanitizer they cost an uncontended lock on each side of a hand-off.
//
//     startOnPool(pool, [samples = std::move(samples)] { save(samples); });
//     invokeOnThreadOf(receiver, [self, image = std::move(image)] { self->show(image); });
//     watcher.setFuture(runOnPool(pool, [path] { return readFacts(path); }));
//     runOnPoolThen(pool, [path] { return readFacts(path); }, this, [this](Facts f) { ... });
//
// Work that Qt runs through its own templates before it reaches ours is not covered, as their
// first reads are Qt's: QtConcurrent::run's task (runOnPool takes its place) and a future's
// `.then` with a context, whose continuation Qt moves to the context's thread itself
// (runOnPoolThen takes its place). A finished future's result, read through QFuture or
// QFutureWatcher, is under the future's own lock, which the sanitizer sees.
//
// Thread contract: any thread.

#include <QCoreApplication>
#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace frambolt {

namespace detail {
// Passes the mutex that `work` (the address of a HandOff) maps to.
void passHandOff(const void* work) noexcept;
} // namespace detail

template <typename Work>
class HandOff {
public:
    explicit HandOff(Work work) : m_work(std::move(work)) { detail::passHandOff(this); }
    HandOff(const HandOff& other) : m_work(other.work()) { detail::passHandOff(this); }
    HandOff(HandOff&& other) noexcept(std::is_nothrow_move_constructible_v<Work>)
        : m_work(std::move(other.work()))
    {
        detail::passHandOff(this);
    }
    HandOff& operator=(const HandOff&) = delete;
    HandOff& operator=(HandOff&&) = delete;
    ~HandOff() { detail::passHandOff(this); }

    // Passes the mutex again once the work returns: Qt may destroy the work on the queuing
    // thread after it ran here (whichever thread lets go of Qt's last reference to it).
    decltype(auto) operator()()
    {
        struct PassOnReturn {
            const HandOff* self;
            ~PassOnReturn() { detail::passHandOff(self); }
        } passOnReturn{this};
        return work()();
    }

private:
    Work& work()
    {
        detail::passHandOff(this);
        return m_work;
    }
    const Work& work() const
    {
        detail::passHandOff(this);
        return m_work;
    }

    Work m_work;
};

// Starts `work` on `pool`, as QThreadPool::start does.
template <typename Work>
void startOnPool(QThreadPool& pool, Work work, int priority = 0)
{
    pool.start(std::function<void()>(HandOff<Work>(std::move(work))), priority);
}

// Starts `work` on `pool` only if one of its threads is free now, as QThreadPool::tryStart does;
// false (and `work` dropped unrun) when none is.
template <typename Work>
bool tryStartOnPool(QThreadPool& pool, Work work)
{
    return pool.tryStart(std::function<void()>(HandOff<Work>(std::move(work))));
}

// Queues `work` to the thread of `receiver`; it is dropped if `receiver` is destroyed first.
template <typename Work>
void invokeOnThreadOf(QObject* receiver, Work work)
{
    QMetaObject::invokeMethod(receiver, HandOff<Work>(std::move(work)), Qt::QueuedConnection);
}

// Lets go of `held` on the main thread, after what the calling thread did with it. A promise
// that a worker fulfilled goes there: the result store it shares with its future is torn down
// by whichever of the two is let go of last (a count inside Qt, unseen by the sanitizer), and
// so always after a hand-off to the main thread, where the future is read.
template <typename T>
void releaseOnMainThread(std::shared_ptr<T> held)
{
    if (QObject* application = QCoreApplication::instance())
        invokeOnThreadOf(application, [held = std::move(held)] {});
}

// Runs `work` on `pool`; the future carries its result, as QtConcurrent::run's does, and is
// running from the moment it is returned. Work whose future was cancelled before it started
// does not run.
template <typename Work>
QFuture<std::invoke_result_t<Work&>> runOnPool(QThreadPool& pool, Work work)
{
    using Result = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> future = promise->future();
    startOnPool(pool, [promise, work = std::move(work)]() mutable {
        if (!promise->isCanceled()) {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                promise->addResult(work());
        }
        promise->finish();
        releaseOnMainThread(std::move(promise));
    });
    return future;
}

// Runs `work` on `pool`, then `then` with its result on the main thread, unless `context` (an
// object of the main thread) is destroyed by then.
template <typename Work, typename Then>
void runOnPoolThen(QThreadPool& pool, Work work, QObject* context, Then then)
{
    QPointer<QObject> alive(context);
    startOnPool(pool, [alive, work = std::move(work), then = std::move(then)]() mutable {
        // The application object outlives every worker, unlike `context`, which is only safe
        // to test on its own thread.
        QObject* application = QCoreApplication::instance();
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            invokeOnThreadOf(application, [alive, then = std::move(then)]() mutable {
                if (alive)
                    then();
            });
        } else {
            invokeOnThreadOf(application,
                             [alive, then = std::move(then), result = work()]() mutable {
                                 if (alive)
                                     std::invoke(then, std::move(result));
                             });
        }
    });
}

} // namespace frambolt
