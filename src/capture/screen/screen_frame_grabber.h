#pragma once

#include "capture/screen/screen_capture_records.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <thread>

namespace frambolt {
class ScreenFrameSource;
}

namespace frambolt::screen_stream {

struct Core;
class FramePool;

// Grabs the source once per frame slot of the capture's own clock and queues each picture for
// the attached file. A frame belongs to the slot in which its pixels were read (when the X
// server took its request), whatever slot its grab was meant for: a late wake-up or a busy server
// never moves a picture in time, and two frames never share a slot. The slots that passed without a
// picture are counted as missed. A source that sends pictures only when the screen changes
// gives its last one to every slot until the next.
//
// Thread contract: grab() on the stream's caller thread before start(), and on the grab
// thread; start() and join() on the caller thread. The grab thread takes its buffers from the
// pool and touches the core only under its mutex; it ends at the stop, or on its own when the
// recorded window is gone, after `sourceClosed` ran on it.
class FrameGrabber {
public:
    FrameGrabber(Core& core, FramePool& pool, std::shared_ptr<ScreenFrameSource> source);
    ~FrameGrabber();
    FrameGrabber(const FrameGrabber&) = delete;
    FrameGrabber& operator=(const FrameGrabber&) = delete;

    std::expected<QImage, QString>
    grab(QImage reuse, std::chrono::steady_clock::time_point* pixelsReadAt = nullptr) const;
    void start(std::function<void()> sourceClosed);
    void join();

private:
    void run();

    Core& m_core;
    FramePool& m_pool;
    const std::shared_ptr<ScreenFrameSource> m_source;
    std::function<void()> m_sourceClosed;
    std::thread m_thread;
};

} // namespace frambolt::screen_stream
