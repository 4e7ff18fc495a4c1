#pragma once

// One AI job at a time per editor window, the other requests waiting first in, first out: the
// caption runs, the audio clean-up runs and the cover's passes each keep one. The queue holds
// the waiting tasks (in a list of its own, or in the list of the editor state that the panes
// read) and the job under way with its number. An answer that comes back for a job that has
// ended (it failed, it was replaced, its editor closed) finds no job under that number and is
// dropped.
//
// Thread contract: main thread only.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace frambolt {

template <class Task, class Job>
class AITaskQueue {
public:
    // Where the waiting tasks live; unset: a list of the queue's own.
    using WaitingList = std::function<std::vector<Task>&()>;

    explicit AITaskQueue(WaitingList waiting = {}) : m_waitingList(std::move(waiting)) {}

    // --- the waiting tasks ---
    bool hasWaiting() const { return !waiting().empty(); }
    bool isWaiting(const Task& task) const
    {
        return std::ranges::find(waiting(), task) != waiting().end();
    }
    // Puts `task` at the end of the line.
    void enqueue(Task task) { waiting().push_back(std::move(task)); }
    // The first waiting task, taken out of the line; none when none waits.
    std::optional<Task> takeNext()
    {
        std::vector<Task>& line = waiting();
        if (line.empty())
            return std::nullopt;
        Task task = std::move(line.front());
        line.erase(line.begin());
        return task;
    }
    void clearWaiting() { waiting().clear(); }

    // --- the job under way ---
    bool isRunning() const { return bool(m_job); }
    // Makes `job` the one under way (the caller has checked that none is): its number.
    std::uint64_t start(std::unique_ptr<Job> job)
    {
        m_job = std::move(job);
        m_jobNumber = m_nextJobNumber++;
        return m_jobNumber;
    }
    // The job with that number while it is the one under way.
    Job* job(std::uint64_t number) const
    {
        return m_job && m_jobNumber == number ? m_job.get() : nullptr;
    }
    Job* current() const { return m_job.get(); }
    // Ends the job under way and hands it back; its number answers nothing any more.
    std::unique_ptr<Job> finish() { return std::move(m_job); }

private:
    std::vector<Task>& waiting() const { return m_waitingList ? m_waitingList() : m_ownWaiting; }

    WaitingList m_waitingList;
    mutable std::vector<Task> m_ownWaiting;
    std::unique_ptr<Job> m_job;
    std::uint64_t m_jobNumber = 0;
    std::uint64_t m_nextJobNumber = 1;
};

} // namespace frambolt
