/*
 * Starts the body on a thread during construction; destruction requests a stop, then blocks until
 * the body returns, so a body that ignores its stop token holds up the owner.
 */
#include "export/reporting/export_worker.h"
#include "core/thread_hand_off.h"

namespace frambolt {

ExportWorker::ExportWorker(QObject* receiver, Body body)
{
    Post post = [receiver](std::function<void()> function) {
        if (receiver)
            invokeOnThreadOf(receiver, std::move(function));
        else
            function();
    };
    // The lambda owns body and post, which therefore outlive the constructor's locals.
    m_thread = std::jthread([body = std::move(body), post = std::move(post)](std::stop_token stop) {
        body(stop, post);
    });
}

ExportWorker::~ExportWorker()
{
    cancel();
    wait();
}

void ExportWorker::cancel()
{
    m_thread.request_stop();
}

void ExportWorker::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace frambolt
