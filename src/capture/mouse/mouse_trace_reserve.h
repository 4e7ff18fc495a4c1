#pragma once

// Room kept on a recording's disk for the last save of its pointer trace. A full disk stops
// the recording, and the stop's save of the whole trace could then find no room: the trace
// would end at its last checkpoint, short of the picture the take kept. The room is a hidden
// file beside the video whose blocks are really allocated (never a sparse file), kept at the
// size of the last checkpoint's save plus headroom for what the trace gains until the next;
// the stop releases it just before its own save, once every other writer of the take (the
// camera recorder finishing its file in the same folder) is done, so none can take the room.
// The file is removed when its last holder lets it go, and by the next start's recovery when a
// kill left it behind.
//
// Thread contract: any thread; the state is behind its own mutex.

#include "core/guarded.h"

#include <QString>
#include <QUrl>

namespace frambolt {

class MouseTraceReserve {
public:
    // The least room kept beyond the last save: about a minute of a trace's growth.
    static constexpr qint64 minimumHeadroomBytes = 256 * 1024;

    // The reserve of the recording at `videoURL`; nothing is allocated before cover().
    explicit MouseTraceReserve(const QUrl& videoURL);
    ~MouseTraceReserve(); // removes the file
    MouseTraceReserve(const MouseTraceReserve&) = delete;
    MouseTraceReserve& operator=(const MouseTraceReserve&) = delete;

    // Where the reserve of the recording at `videoPath` lives: beside it, hidden.
    static QString pathFor(const QString& videoPath);

    // Keeps room for a save of `traceBytes` and the trace's growth until the next one: the
    // file grows (it never shrinks); on a disk without that room it keeps what it had. Does
    // nothing once released.
    void cover(qint64 traceBytes);
    // Gives the room back for the save that follows: the file is removed, later covers do
    // nothing.
    void release();

    qint64 reservedBytes() const;

private:
    struct State {
        qint64 reservedBytes = 0;
        bool released = false;
        bool warned = false;
    };

    const QString m_path;
    Guarded<State> m_state;
};

} // namespace frambolt
