#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace frambolt {

// Prepares the items of a list on helper threads ahead of a pass that takes them one by one,
// in order, never more than `lookahead` items past the one it waits for. The taking thread
// prepares an item itself when no helper has started it, so a list is taken without helpers
// too. What each item needs in order (a name, a report) stays with the taking pass.
//
// Thread contract: waitFor() and the destructor on the thread that made it; `prepare` runs
// once per item, on a helper or on that thread.
class InOrderPreparation {
public:
    InOrderPreparation(int count, int helpers, int lookahead, std::function<void(int)> prepare);
    // Lets the helpers finish the items they are preparing, starts no other, and joins them.
    ~InOrderPreparation();
    InOrderPreparation(const InOrderPreparation&) = delete;
    InOrderPreparation& operator=(const InOrderPreparation&) = delete;

    // Returns once item `index` is prepared; the items are waited for in increasing order.
    void waitFor(int index);

private:
    void help();
    // Prepares the next item nobody has started; called and returns with `lock` held.
    void prepareNext(std::unique_lock<std::mutex>& lock);

    const int m_count;
    const int m_lookahead;
    const std::function<void(int)> m_prepare;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_prepared;        // guarded by m_mutex
    int m_next = 0;                      // guarded by m_mutex: the first item nobody has started
    int m_waitedFor = 0;                 // guarded by m_mutex
    bool m_stopping = false;             // guarded by m_mutex
    std::vector<std::jthread> m_helpers; // last: joined before the members above go
};

} // namespace frambolt
