/*
 * Records where the pointer is during a take, as two tracks: a slow one for positions and a fast
 * one paced by the frame rate. start fills the fields describing the take and starts one timer per
 * track; each tick appends a sample stamped with the elapsed time, less the pauses. pause and
 * resume stop and restart the timers, snapshot copies the tracks midway, and stop moves them out
 * and resets. m_startedAt being set marks a take in progress, and m_pausedAt being set marks it as
 * paused.
 */
#include "capture/mouse/mouse_trace_recorder.h"

#include "core/main_thread_check.h"
#include "project/file_system.h"

#include <QDir>

#include <algorithm>

namespace frambolt {

namespace {

constexpr double kMinimumSampleInterval = 0.1;
constexpr double kMinimumCursorSampleInterval = 0.01;
constexpr double kSmallestAreaSide = 2.0; // points

double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return from.msecsTo(to) / 1000.0;
}

// Both sides must be strictly larger than the limit: a 2 × 50 area is refused. Callers normalize
// first, as a negative width would fail here.
bool usable(const QRectF& r)
{
    return r.width() > kSmallestAreaSide && r.height() > kSmallestAreaSide;
}

} // namespace

MouseTraceRecorder::MouseTraceRecorder(std::unique_ptr<PointerSource> pointer,
                                       double sampleIntervalSeconds,
                                       double cursorSampleIntervalSeconds)
    : m_pointer(std::move(pointer)),
      m_sampleIntervalSeconds(std::max(sampleIntervalSeconds, kMinimumSampleInterval)),
      m_cursorSampleIntervalSeconds(
          std::max(cursorSampleIntervalSeconds, kMinimumCursorSampleInterval))
{
}

MouseTraceRecorder::~MouseTraceRecorder()
{
    invalidateTimers();
}

std::optional<QRectF>
MouseTraceRecorder::resolvedCaptureArea(const std::optional<QRectF>& given,
                                        const std::vector<QRectF>& screenFrames)
{
    // The area is returned as given, possibly with negative sides, so code that uses its edges
    // normalizes it again.
    if (given && usable(given->normalized()))
        return *given;
    QRectF united;
    for (const QRectF& frame : screenFrames)
        united = united.isNull() ? frame.normalized() : united.united(frame.normalized());
    // With no screens the union is still null and fails this test, which gives no area.
    if (usable(united))
        return united;
    return std::nullopt;
}

QPointF MouseTraceRecorder::normalizedPoint(const QPointF& point, const QRectF& area)
{
    const QRectF r = area.normalized();
    const double x = (point.x() - r.left()) / std::max(r.width(), 1.0);
    // The vertical axis is flipped: 0 is the area's largest y and 1 its smallest. For an area from
    // y = 100 to 300, a point at 250 gives 1 - 150 / 200 = 0.25. The divisor's floor of 1 avoids a
    // division by zero.
    const double y = 1.0 - (point.y() - r.top()) / std::max(r.height(), 1.0);
    return {std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
}

void MouseTraceRecorder::start(const RecordingOptions& options,
                               const std::optional<QRectF>& captureAreaOnScreen,
                               const QDateTime& at)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Clearing comes before the area is resolved, so a start that finds none leaves the recorder
    // idle, and pause, resume and stop then find no take.
    reset();
    const auto area = resolvedCaptureArea(captureAreaOnScreen, m_pointer ? m_pointer->screenFrames()
                                                                         : std::vector<QRectF>{});
    if (!area)
        return;
    m_captureModeRawValue = rawValue(options.mode);
    m_captureAreaOnScreen = area;
    m_startedAt = at;
    m_cursorStyleRawValue = rawValue(options.cursorStyle);
    m_cursorSizeRawValue = options.cursorSize.rawValue();
    if (options.cursorCustomImageURL)
        m_cursorCustomImageURL = FileSystem::standardizedFileURL(*options.cursorCustomImageURL);
    // Replaces the interval passed to the constructor for the fast track; the slow track keeps its
    // own.
    m_cursorSampleIntervalSeconds =
        options.frameRate == RecordingFrameRate::fps60 ? 1.0 / 60.0 : 1.0 / 30.0;
    m_pausedAt.reset();
    m_accumulatedPausedDuration = 0;
    // Both tracks begin at offset 0 rather than one interval later. The area must already be set,
    // since appendSample returns without it.
    appendSample(0, m_samples);
    appendSample(0, m_cursorSamples);
    startTimers();
}

void MouseTraceRecorder::startTimers()
{
    invalidateTimers();
    const auto makeTimer = [this](double interval, Qt::TimerType type,
                                  std::vector<MouseTraceSample>& track) {
        auto timer = std::make_unique<QTimer>();
        timer->setTimerType(type);
        // Rounded to whole milliseconds: 1/60 s becomes 17 and 1/30 s becomes 33. The minimum of 1
        // matters because a QTimer with interval 0 fires on every pass of the event loop.
        timer->setInterval(std::max(1, int(std::lround(interval * 1000))));
        // The timer belongs to this recorder and dies with it, so the action never outlives it.
        QObject::connect(timer.get(), &QTimer::timeout, [this, &track] {
            // The offset is read from the clock, not counted in ticks, so late or dropped ticks do
            // not add up to drift.
            if (const auto offset = elapsedTimeOffset(QDateTime::currentDateTimeUtc()))
                appendSample(*offset, track);
        });
        timer->start();
        return timer;
    };
    // A coarse timer may fire up to 5 % late, well within the position track's tolerance; the
    // cursor track needs frame accuracy.
    m_timer = makeTimer(m_sampleIntervalSeconds, Qt::CoarseTimer, m_samples);
    m_cursorTimer = makeTimer(m_cursorSampleIntervalSeconds, Qt::PreciseTimer, m_cursorSamples);
}

void MouseTraceRecorder::invalidateTimers()
{
    m_timer.reset();
    m_cursorTimer.reset();
}

std::optional<double> MouseTraceRecorder::elapsedTimeOffset(const QDateTime& moment) const
{
    if (!m_startedAt)
        return std::nullopt;
    // While paused, the running pause is subtracted as well, which freezes the offset. For a take
    // started at 0 s with 4 s of earlier pauses and paused again at 18 s, every moment from then
    // on gives 14. The lower bound of 0 ignores a moment before the pause.
    const double pausedNow = m_pausedAt ? std::max(secondsBetween(*m_pausedAt, moment), 0.0) : 0.0;
    return std::max(secondsBetween(*m_startedAt, moment) - m_accumulatedPausedDuration - pausedNow,
                    0.0);
}

void MouseTraceRecorder::appendSample(double timeOffsetSeconds,
                                      std::vector<MouseTraceSample>& track)
{
    if (!m_captureAreaOnScreen || !m_pointer)
        return;
    const auto location = m_pointer->pointerLocation();
    if (!location)
        return;
    const QRectF area = m_captureAreaOnScreen->normalized();
    // Minimum edges inside, maximum edges outside.
    const bool inside = location->x() >= area.left() && location->x() < area.right() &&
                        location->y() >= area.top() && location->y() < area.bottom();
    // Outside the area the normalized position sticks to the nearest border, so the inside flag
    // and the raw screen position are what tell such a sample apart.
    const QPointF normalized = normalizedPoint(*location, area);
    MouseTraceSample sample;
    sample.timeOffsetSeconds = std::max(timeOffsetSeconds, 0.0);
    sample.screenX = location->x();
    sample.screenY = location->y();
    sample.normalizedX = normalized.x();
    sample.normalizedY = normalized.y();
    sample.isInsideCaptureBounds = inside;
    sample.cursorKindRawValue =
        MouseTraceCursorKinds::rawValue(m_pointer->currentSystemCursorKind());
    track.push_back(std::move(sample));
}

void MouseTraceRecorder::pause(const QDateTime& at)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A second pause is ignored, which keeps the first one's moment and so the full length of the
    // pause.
    if (!m_startedAt || m_pausedAt)
        return;
    const double offset = elapsedTimeOffset(at).value_or(0);
    // Closes both tracks at the pause itself, as the last tick may lie almost a whole interval
    // back.
    appendSample(offset, m_samples);
    appendSample(offset, m_cursorSamples);
    m_pausedAt = at;
    invalidateTimers();
}

void MouseTraceRecorder::resume(const QDateTime& at)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_startedAt || !m_pausedAt)
        return;
    // The finished pause has to be added and m_pausedAt cleared before the offset is taken, or the
    // pause would be counted twice. Pausing at 10 s and resuming at 14 s gives 14 - 4 = 10, the
    // offset of the sample that pause took, so a pointer moved meanwhile jumps at that one
    // instant.
    m_accumulatedPausedDuration += std::max(secondsBetween(*m_pausedAt, at), 0.0);
    m_pausedAt.reset();
    const double offset = elapsedTimeOffset(at).value_or(0);
    appendSample(offset, m_samples);
    appendSample(offset, m_cursorSamples);
    startTimers();
}

std::optional<MouseTraceRecording> MouseTraceRecorder::stop(const QDateTime& recordingEndedAt)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_captureAreaOnScreen || !m_startedAt || recordingEndedAt < *m_startedAt) {
        reset();
        return std::nullopt;
    }
    const double endOffset = elapsedTimeOffset(recordingEndedAt)
                                 .value_or(secondsBetween(*m_startedAt, recordingEndedAt));
    // A closing sample is added only when the last one lies noticeably back: more than 0.035 s at
    // an interval of 0.1 s, and never a limit above 0.25 s. Stopping while paused adds none, since
    // the offset has not moved since the pause. The sample holds the pointer's position at this
    // call, even if recordingEndedAt is earlier.
    if (!m_samples.empty() && endOffset - m_samples.back().timeOffsetSeconds >
                                  std::min(0.35 * m_sampleIntervalSeconds, 0.25))
        appendSample(endOffset, m_samples);
    if (!m_cursorSamples.empty() && endOffset - m_cursorSamples.back().timeOffsetSeconds >
                                        std::min(0.4 * m_cursorSampleIntervalSeconds, 0.1))
        appendSample(endOffset, m_cursorSamples);

    // Must run before reset, which clears the fields it copies.
    MouseTraceRecording recording = recordingWithoutSamples(recordingEndedAt);
    recording.samples = std::move(m_samples);
    recording.cursorSamples = std::move(m_cursorSamples);
    reset();
    return recording;
}

// Copies the tracks and leaves the timers and state alone, so recording goes on. No closing sample
// is added, so the last one may be older than the given moment.
std::optional<MouseTraceRecording> MouseTraceRecorder::snapshot(const QDateTime& at) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_captureAreaOnScreen || !m_startedAt || at < *m_startedAt)
        return std::nullopt;
    MouseTraceRecording recording = recordingWithoutSamples(at);
    recording.samples = m_samples;
    recording.cursorSamples = m_cursorSamples;
    return recording;
}

// Both the area and the start time must be set, as they are dereferenced unchecked; stop and
// snapshot test them first. The end is clock time, so end minus start includes pauses that the
// sample offsets leave out.
MouseTraceRecording MouseTraceRecorder::recordingWithoutSamples(const QDateTime& endedAt) const
{
    MouseTraceRecording recording;
    recording.captureModeRawValue = m_captureModeRawValue;
    const QRectF area = *m_captureAreaOnScreen;
    recording.captureAreaOnScreen = {area.x(), area.y(), area.width(), area.height()};
    recording.sampleIntervalSeconds = m_sampleIntervalSeconds;
    recording.cursorSampleIntervalSeconds = m_cursorSampleIntervalSeconds;
    recording.startedAt = *m_startedAt;
    recording.endedAt = endedAt;
    recording.cursorStyleRawValue = m_cursorStyleRawValue;
    recording.cursorSizeRawValue = m_cursorSizeRawValue;
    recording.cursorCustomImageURL = m_cursorCustomImageURL;
    return recording;
}

// The pointer source and the two intervals survive, so the recorder can be started again.
void MouseTraceRecorder::reset()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    invalidateTimers();
    m_pausedAt.reset();
    m_accumulatedPausedDuration = 0;
    m_captureModeRawValue.reset();
    m_captureAreaOnScreen.reset();
    m_startedAt.reset();
    m_cursorStyleRawValue.reset();
    m_cursorSizeRawValue.reset();
    m_cursorCustomImageURL.reset();
    m_samples.clear();
    m_cursorSamples.clear();
}

} // namespace frambolt
