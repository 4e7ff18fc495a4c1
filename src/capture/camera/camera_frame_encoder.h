#pragma once

#include <thread>

namespace frambolt::camera_recording {

struct Core;

// The encode thread of a camera recording: takes what the core's queue holds, in order, and
// writes it with the core's encoder, pictures at their time on the recording's timeline, sound
// after the sound before it or, where a chunk says so, at its time. The first write that fails
// is kept as the core's writing error; nothing is written after it.
//
// Thread contract: start() and join() on the service's thread; the loop runs on the encode
// thread, which uses the core's encoder without the lock and its other fields under it. It
// ends once the core's encoderExit is set and the queue is empty.
class FrameEncoder {
public:
    explicit FrameEncoder(Core& core);
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    void start();
    void join();

private:
    void run();

    Core& m_core;
    std::thread m_thread;
};

} // namespace frambolt::camera_recording
