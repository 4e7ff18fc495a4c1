#pragma once

#include <thread>

namespace frambolt::screen_stream {

struct Core;
struct Item;
struct Output;
class FramePool;

// The encode thread of a screen capture stream: takes what the core's queue holds, in order,
// and writes it to its file: each picture at its slot from the file's first frame, each chunk
// of sound through the file's tracks; a picture's buffer goes back to the pool.
//
// Thread contract: start() and join() on the stream's caller thread; the loop runs on the
// encode thread, which uses each queued item's output (its encoder and tracks) and touches the
// core only under its mutex. It ends once the core's encoderExit is set and the queue is empty.
class FrameEncoder {
public:
    FrameEncoder(Core& core, FramePool& pool);
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    void start();
    void join();

private:
    void run();
    void encodeVideo(Output& out, Item& frame);

    Core& m_core;
    FramePool& m_pool;
    std::thread m_thread;
};

} // namespace frambolt::screen_stream
