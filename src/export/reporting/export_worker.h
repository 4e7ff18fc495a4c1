#pragma once

// Runs one long export step (a mix, a still) on a thread of its own with a cancellation
// token, and hands its reports to an owner on the owner's thread.
//
// Thread contract: construct, cancel(), wait() and destroy on the owner's thread. The body
// runs on the worker thread; `post` may be called from it and queues the function to the
// receiver's thread. The receiver outlives the worker. The destructor cancels and joins.

#include <QObject>

#include <functional>
#include <stop_token>
#include <thread>

namespace frambolt {

class ExportWorker {
public:
    using Post = std::function<void(std::function<void()>)>;
    using Body = std::function<void(std::stop_token, const Post&)>;

    // `receiver`: where posted functions run; without one they run on the worker thread.
    ExportWorker(QObject* receiver, Body body);
    ~ExportWorker();
    ExportWorker(const ExportWorker&) = delete;
    ExportWorker& operator=(const ExportWorker&) = delete;

    void cancel();
    // Blocks until the body has returned (its posted functions may still be queued).
    void wait();

private:
    std::jthread m_thread;
};

} // namespace frambolt
