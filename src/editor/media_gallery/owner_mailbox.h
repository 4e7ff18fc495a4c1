#pragma once

// How a worker thread hands a result back to the object that asked for it: the result is
// posted to the owner's thread only while the owner lives. The owner closes the mailbox in its
// destructor; a worker that finishes later (even after the application object is gone) posts
// nothing.
//
// Thread contract: `post` from any thread; `close` on the owner's thread.

#include "core/thread_hand_off.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace frambolt {

class OwnerMailbox {
public:
    explicit OwnerMailbox(QObject* owner) : m_owner(owner) {}

    static std::shared_ptr<OwnerMailbox> create(QObject* owner)
    {
        return std::make_shared<OwnerMailbox>(owner);
    }

    void post(std::function<void()> delivery)
    {
        std::lock_guard lock(m_mutex);
        // Posting is thread-safe; events left for an owner that is deleted later are dropped
        // with it.
        if (m_owner)
            invokeOnThreadOf(m_owner, std::move(delivery));
    }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_owner = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject* m_owner; // guarded by m_mutex
};

} // namespace frambolt
