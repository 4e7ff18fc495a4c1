/*
 * Hands out item indexes from one counter, m_next, to the helpers and to the waiting thread.
 * Either takes an index under the mutex, runs the callback unlocked, then marks the item and wakes
 * the others. Each later index waited for moves the limit on how far ahead work may start.
 */
#include "core/in_order_preparation.h"

#include <algorithm>
#include <utility>

namespace frambolt {

InOrderPreparation::InOrderPreparation(int count, int helpers, int lookahead,
                                       std::function<void(int)> prepare)
    : m_count(std::max(count, 0)), m_lookahead(std::max(lookahead, 1)),
      m_prepare(std::move(prepare)), m_prepared(std::size_t(m_count), false)
{
    for (int i = 0; i < std::min(helpers, m_count); ++i)
        m_helpers.emplace_back([this] { help(); });
}

InOrderPreparation::~InOrderPreparation()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    // Destroying the jthreads joins them, so the stop flag and wake-up must come first.
    m_helpers.clear();
}

void InOrderPreparation::waitFor(int index)
{
    std::unique_lock lock(m_mutex);
    if (index > m_waitedFor) {
        m_waitedFor = index;
        m_changed.notify_all(); // the helpers may go further ahead
    }
    // While a helper prepares the item, this thread prepares another rather than sleep.
    while (!m_prepared[std::size_t(index)]) {
        // With a lookahead of 2 and index 5, this thread still starts item 6, but sleeps once
        // m_next is 7.
        if (m_next <= index || (m_next < m_count && m_next < m_waitedFor + m_lookahead))
            prepareNext(lock);
        else
            m_changed.wait(lock);
    }
}

void InOrderPreparation::help()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] {
            return m_stopping || m_next >= m_count || m_next < m_waitedFor + m_lookahead;
        });
        if (m_stopping || m_next >= m_count)
            return;
        prepareNext(lock);
    }
}

void InOrderPreparation::prepareNext(std::unique_lock<std::mutex>& lock)
{
    const int index = m_next++;
    lock.unlock();
    m_prepare(index);
    lock.lock();
    // Neighbouring vector<bool> items share storage, so marking one needs the mutex.
    m_prepared[std::size_t(index)] = true;
    m_changed.notify_all();
}

} // namespace frambolt
