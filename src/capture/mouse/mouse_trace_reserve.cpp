/*
 * Holds real disk blocks in a hidden file beside the video, so that a later save still finds room.
 * Each cover() may grow the file, and release(), called directly or by the destructor, removes it
 * for good. Both hold the mutex throughout, so a cover() cannot recreate the file once a release
 * has begun.
 */
#include "capture/mouse/mouse_trace_reserve.h"

#include "capture/capture_log.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace frambolt {

MouseTraceReserve::MouseTraceReserve(const QUrl& videoURL) : m_path(pathFor(videoURL.toLocalFile()))
{
}

MouseTraceReserve::~MouseTraceReserve()
{
    release();
}

QString MouseTraceReserve::pathFor(const QString& videoPath)
{
    const QFileInfo video(videoPath);
    return video.absolutePath() + QStringLiteral("/.frambolt-trace-reserve-") + video.fileName();
}

void MouseTraceReserve::cover(qint64 traceBytes)
{
    // A trace of 4 MiB asks for 5 MiB (a quarter on top); one of 400 KiB asks for 656 KiB, as the
    // minimum headroom wins.
    const qint64 wanted =
        std::max<qint64>(traceBytes, 0) + std::max(minimumHeadroomBytes, traceBytes / 4);
    auto state = m_state.lock();
    if (state->released || wanted <= state->reservedBytes)
        return;
    // Opened without O_TRUNC, which would give back the blocks already held before the larger room
    // is certain.
    const int fd =
        ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // posix_fallocate gives the blocks themselves (written out where the file system cannot
    // allocate them otherwise): a later write on a full disk cannot take them.
    const int error = fd < 0 ? errno : ::posix_fallocate(fd, 0, wanted);
    if (fd >= 0)
        ::close(fd);
    if (error == 0) {
        state->reservedBytes = wanted;
        return;
    }
    // Only a file that never held a reserve is removed; an earlier, smaller one stays.
    if (state->reservedBytes == 0)
        QFile::remove(m_path);
    if (!state->warned)
        qCWarning(lcCapture).noquote() << "No room could be kept for the pointer trace's last save:"
                                       << QString::fromLocal8Bit(std::strerror(error));
    state->warned = true;
}

void MouseTraceReserve::release()
{
    auto state = m_state.lock();
    if (state->released)
        return;
    state->released = true;
    if (state->reservedBytes > 0)
        QFile::remove(m_path);
    state->reservedBytes = 0;
}

qint64 MouseTraceReserve::reservedBytes() const
{
    return m_state.lock()->reservedBytes;
}

} // namespace frambolt
