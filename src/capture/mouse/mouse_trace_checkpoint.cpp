#include "capture/mouse/mouse_trace_checkpoint.h"

#include "capture/capture_log.h"
#include "capture/mouse/mouse_trace_reserve.h"
#include "core/main_thread_check.h"
#include "project/mouse_trace_zoom_service.h"
#include "core/thread_hand_off.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace frambolt {
namespace {

// The fragments a take writes are about a second long: a take killed after its first one keeps
// the pointer over it.
constexpr int kFirstSaveAfterMs = 1000;
// How soon the save a second in is tried again when the start's save has not finished yet (a
// busy machine): a take killed then still keeps its first second.
constexpr int kFirstSaveRetryMs = 100;

} // namespace

MouseTraceCheckpoint::MouseTraceCheckpoint(Snapshot snapshot, QThreadPool& pool)
    : m_snapshot(std::move(snapshot)), m_pool(pool),
      m_lastSaveMs(std::make_shared<std::atomic<qint64>>(0))
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { save(); });
}

MouseTraceCheckpoint::~MouseTraceCheckpoint() = default;

void MouseTraceCheckpoint::start(const QUrl& videoURL, int intervalMs)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_videoURL = videoURL;
    m_reserve = std::make_shared<MouseTraceReserve>(videoURL);
    m_intervalMs = std::max(intervalMs, 100);
    m_nextIntervalMs = std::min(m_intervalMs, kFirstSaveAfterMs);
    m_savesBegun = 0;
    save();
}

std::shared_ptr<MouseTraceReserve> MouseTraceCheckpoint::stop()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_timer.stop();
    m_videoURL = QUrl();
    return std::exchange(m_reserve, nullptr);
}

void MouseTraceCheckpoint::save()
{
    if (m_videoURL.isEmpty())
        return;
    const qint64 lastSaveMs = m_lastSaveMs->load();
    if (lastSaveMs < 0 && m_savesBegun == 1) {
        // The start's save still runs: the one a second in follows it as soon as it is done.
        m_timer.start(kFirstSaveRetryMs);
        return;
    }
    // A trace that takes long to save is saved less often: at most a twentieth of the time.
    m_timer.start(std::max<qint64>(m_nextIntervalMs, std::max<qint64>(lastSaveMs, 0) * 20));
    m_nextIntervalMs = m_intervalMs;
    if (lastSaveMs < 0)
        return; // the previous save still runs
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::optional<MouseTraceRecording> trace = m_snapshot ? m_snapshot(now) : std::nullopt;
    if (!trace)
        return;
    const double duration = std::max(0.0, trace->startedAt.msecsTo(now) / 1000.0);
    m_lastSaveMs->store(-1);
    ++m_savesBegun;
    startOnPool(m_pool, [trace = std::move(*trace), url = m_videoURL, duration,
                         lastSave = m_lastSaveMs, reserve = m_reserve] {
        QElapsedTimer clock;
        clock.start();
        if (const auto saved = MouseTraceZoomService::save(trace, url, duration); !saved)
            qCWarning(lcCapture).noquote()
                << "The pointer trace of the running recording was not saved:"
                << saved.error().description();
        else
            reserve->cover(QFileInfo(saved->toLocalFile()).size());
        lastSave->store(clock.elapsed());
    });
}

} // namespace frambolt
