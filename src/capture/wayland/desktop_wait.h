#pragma once

// One wait for the desktop's answer to a portal request: its chooser (which waits for the
// user, so it has no deadline), the start of a stream whose source the kept token names, or a
// still (steps of the desktop's backend alone, each with a deadline). The wait ends with the
// answer, a cancel from outside, or the deadline, whichever comes first.
//
// Thread contract: guarded by its own mutex; every call from any thread. wait() blocks the
// calling thread, or on the application's thread runs its event loop meanwhile.

#include "platform/screen_cast/screen_cast_portal.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>

namespace frambolt {

enum class DesktopWaitStep { chooser, streamStart, still };

// What the user is told Frambolt waits for ("its chooser", …), after "Waiting for the desktop".
QString desktopWaitStepName(DesktopWaitStep step);

// How long the desktop's backend may take over a step before Frambolt stops waiting.
struct DesktopDeadlines {
    // The start of a stream whose source the kept token names: the backend's own work.
    std::chrono::milliseconds streamStart = std::chrono::seconds(10);
    // A still: longer than a desktop's own question before its first still gives up (25 s).
    std::chrono::milliseconds still = std::chrono::seconds(30);
};

class DesktopWait {
public:
    // The request went out: what it waits for, and for how long (none: as long as the user
    // takes).
    void sent(DesktopWaitStep step, std::optional<std::chrono::milliseconds> deadline);
    // Ends the wait at once as cancelled; nothing once it has ended.
    void cancel();
    std::optional<DesktopWaitStep> step() const;
    bool cancelled() const;

protected:
    enum class End { answered, cancelled, timedOut };
    // Waits until `answered` holds (checked with the mutex held), a cancel, or the deadline.
    template <typename Answered>
    End waitFor(Answered answered);
    // The failure a cancel or a deadline ends the wait with.
    ScreenCastFailure failureOf(End end) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;

private:
    // Runs the application's event loop until `done` holds (with the mutex held).
    void runEventsUntil(const std::function<bool()>& done);

    bool m_cancelled = false;
    std::optional<DesktopWaitStep> m_step;
    std::optional<std::chrono::milliseconds> m_deadline;
    std::chrono::steady_clock::time_point m_sentAt;
};

// A wait for an answer of type T.
template <typename T>
class DesktopAnswer final : public DesktopWait {
public:
    using Result = std::expected<T, ScreenCastFailure>;

    // The desktop's answer; the first one counts.
    void answer(Result result)
    {
        std::lock_guard lock(m_mutex);
        if (!m_result)
            m_result = std::move(result);
        m_changed.notify_all();
    }
    bool answered() const
    {
        std::lock_guard lock(m_mutex);
        return m_result.has_value();
    }
    // The answer, or the cancel's or the deadline's failure.
    Result wait()
    {
        const End end = waitFor([this] { return m_result.has_value(); });
        if (end != End::answered)
            return std::unexpected(failureOf(end));
        std::lock_guard lock(m_mutex);
        return *m_result;
    }

private:
    std::optional<Result> m_result; // guarded by m_mutex
};

bool isOnApplicationThread();

template <typename Answered>
DesktopWait::End DesktopWait::waitFor(Answered answered)
{
    const auto ended = [&]() -> std::optional<End> {
        if (answered())
            return End::answered;
        if (m_cancelled)
            return End::cancelled;
        if (m_step && m_deadline && std::chrono::steady_clock::now() >= m_sentAt + *m_deadline)
            return End::timedOut;
        return std::nullopt;
    };
    if (isOnApplicationThread()) {
        runEventsUntil([&] { return ended().has_value(); });
        std::lock_guard lock(m_mutex);
        return *ended();
    }
    std::unique_lock lock(m_mutex);
    while (!ended()) {
        if (m_step && m_deadline)
            m_changed.wait_until(lock, m_sentAt + *m_deadline);
        else
            m_changed.wait(lock);
    }
    return *ended();
}

} // namespace frambolt
